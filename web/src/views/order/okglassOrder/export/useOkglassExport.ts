import { ElLoading, ElMessage } from 'element-plus';
import {
  exportOkglassOrders,
  listOkglassOrders,
  type OkglassListQuery,
  type OkglassOrder,
} from '@/api/order/okglass';
import { reportFailure } from '@/utils/request';
import { exportOrder } from '../../shared/displayOrder';
import { utcDateStamp } from '../../shared/download';
import { downloadWorkbook } from '../../shared/excel';
import { downloadWithAttachments } from '../../shared/attachments/archive';
import { checkExportRange } from '../../shared/exportRange';
import { LIST_SORT } from '../useOkglassList';
import { remainderWarning, SEARCH_EXPORT_BATCH } from '../../shared/remainder';
import { buildOkglassWorkbook } from './workbook';

const LOCK_BACKGROUND = 'rgba(0, 0, 0, 0.7)';

interface ListState {
  /** Rows of the page on screen, as the server returned them. */
  rows: () => OkglassOrder[];
  param: () => OkglassListQuery;
}

/** The workbook commands of the OK-lens list. */
export function useOkglassExport(state: ListState) {
  /** Writes the file, then tells the server; the file stays saved if the marking fails. */
  async function writeAndMark(
    orders: OkglassOrder[],
    fileName: string,
    write: (ordered: OkglassOrder[], fileName: string) => Promise<void> = (ordered, name) =>
      downloadWorkbook((excel) => buildOkglassWorkbook(excel, ordered), name),
  ): Promise<boolean> {
    const ordered = exportOrder(orders);
    const ids = ordered.map((o) => o.id as number);
    await write(ordered, fileName);
    try {
      await exportOkglassOrders({ ids });
    } catch (e) {
      reportFailure(e, '更新导出状态失败');
      return false;
    }
    const marked = new Set(ids);
    for (const row of state.rows()) if (marked.has(row.id as number)) row.exported = 1;
    ElMessage.success(`成功导出${ordered.length}条已确认订单`);
    return true;
  }

  /** The page's confirmed orders: the workbook alone, or in a zip with the orders' files. */
  async function exportToExcel(withAttachments = false) {
    const confirmed = state.rows().filter((r) => r.orderStatus === 'confirmed');
    if (confirmed.length === 0) {
      ElMessage.warning('当前页没有已确认的订单可导出');
      return;
    }
    const lock = ElLoading.service({
      lock: true,
      text: '正在导出已确认订单...',
      background: LOCK_BACKGROUND,
    });
    const date = utcDateStamp();
    try {
      if (withAttachments)
        await writeAndMark(confirmed, `订单数据含附件_${date}.zip`, zipWithFiles);
      else await writeAndMark(confirmed, `订单数据_${date}.xlsx`);
    } catch (e) {
      reportFailure(e, (message) => `导出失败: ${message}`);
    } finally {
      lock.close();
    }
  }

  async function exportAllToExcel() {
    const param = state.param();
    const range = checkExportRange(param.dateRange);
    if ('warning' in range) {
      ElMessage.warning(range.warning);
      return;
    }
    const lock = ElLoading.service({
      lock: true,
      text: '正在导出所有已确认订单，请稍候...',
      background: LOCK_BACKGROUND,
    });
    try {
      const res = await listOkglassOrders({
        ...param,
        ...LIST_SORT,
        pageNum: 1,
        pageSize: SEARCH_EXPORT_BATCH,
        orderStatus: 'confirmed',
        startDate: range.start,
        endDate: range.end,
      });
      const orders = res.data?.orderList ?? [];
      if (orders.length === 0) {
        ElMessage.warning('没有已确认的订单可导出');
        return;
      }
      // Nothing was marked when the marking failed: no word on what is left to export.
      if (!(await writeAndMark(orders, `全部已确认订单_${utcDateStamp()}.xlsx`))) return;
      const warning = remainderWarning(orders.length, res.data?.total, param.exported);
      if (warning) ElMessage.warning(warning);
    } catch (e) {
      reportFailure(e, (message) => `导出失败: ${message}`);
    } finally {
      lock.close();
    }
  }

  const zipWithFiles = (ordered: OkglassOrder[], zipName: string) =>
    downloadWithAttachments(
      'okglass',
      ordered,
      (excel) => buildOkglassWorkbook(excel, ordered),
      `订单数据_${utcDateStamp()}.xlsx`,
      zipName,
    );

  return { exportToExcel, exportAllToExcel };
}
