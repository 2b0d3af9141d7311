import { ElLoading, ElMessage } from 'element-plus';
import {
  exportCustomOrders,
  listCustomOrders,
  type CustomListQuery,
  type CustomOrder,
} from '@/api/order/custom';
import { reportFailure } from '@/utils/request';
import { utcDateStamp } from '../../shared/download';
import { downloadWorkbook } from '../../shared/excel';
import { downloadWithAttachments } from '../../shared/attachments/archive';
import { checkExportRange } from '../../shared/exportRange';
import { remainderWarning } from '../../shared/remainder';
import { buildCustomWorkbook } from './workbook';

/** Every confirmed order of the search comes in one request of this size. */
export const SEARCH_EXPORT_SIZE = 10000;
const LOCK_BACKGROUND = 'rgba(0, 0, 0, 0.7)';

interface ListState {
  /** Rows of the page on screen, in server order. */
  rows: () => CustomOrder[];
  param: () => CustomListQuery;
}

/**
 * The orders an export takes and how many the search holds, or the warning that there are
 * none.
 */
async function ordersToExport(
  all: boolean,
  state: ListState,
  range: { from: string; to: string } | undefined,
): Promise<{ orders: CustomOrder[]; total?: number } | string> {
  if (!all || !range) {
    const confirmed = state.rows().filter((r) => r.orderStatus === 'confirmed');
    return confirmed.length > 0 ? { orders: confirmed } : '当前页没有已确认的订单可导出';
  }
  const res = await listCustomOrders({
    ...state.param(),
    pageNum: 1,
    pageSize: SEARCH_EXPORT_SIZE,
    orderStatus: 'confirmed',
    startDate: range.from,
    endDate: range.to,
  });
  const orders = res.data?.orderList ?? [];
  return orders.length > 0 ? { orders, total: res.data?.total } : '没有符合条件的订单可导出';
}

/**
 * The export of the custom lens list: confirmed orders of the page on screen, or of the whole
 * search within at most seven days, into the joint-ordering workbook; then the server marks
 * them exported. The file is saved before the marking, so it exists even if marking fails.
 */
export function useCustomExport(state: ListState) {
  /** `withAttachments`: the workbook in a zip with the orders' files (导出含附件). */
  async function exportToExcel(all: boolean, withAttachments = false) {
    let range: { from: string; to: string } | undefined;
    if (all) {
      const dateRange = state.param().dateRange;
      const checked = checkExportRange(dateRange);
      if ('warning' in checked) {
        ElMessage.warning(checked.warning);
        return;
      }
      range = { from: dateRange![0], to: dateRange![1] };
    }
    const lock = ElLoading.service({
      lock: true,
      text: all ? '正在导出所有符合条件的订单...' : '正在导出当前页订单...',
      background: LOCK_BACKGROUND,
    });
    try {
      const found = await ordersToExport(all, state, range);
      if (typeof found === 'string') {
        ElMessage.warning(found);
        return;
      }
      const { orders, total } = found;
      const fileName = `联营下单_${utcDateStamp()}.xlsx`;
      if (withAttachments) {
        await downloadWithAttachments(
          'custom',
          orders,
          (excel) => buildCustomWorkbook(excel, orders),
          fileName,
          `联营下单含附件_${utcDateStamp()}.zip`,
        );
      } else {
        await downloadWorkbook((excel) => buildCustomWorkbook(excel, orders), fileName);
      }
      const ids = orders.map((o) => o.id as number);
      await exportCustomOrders({ ids });
      const marked = new Set(ids);
      for (const row of state.rows()) if (marked.has(row.id as number)) row.exported = 1;
      ElMessage.success(`成功导出${orders.length}条已确认订单`);
      // One request holds at most one batch; say so when the search holds more.
      const rest = remainderWarning(orders.length, total, state.param().exported);
      if (rest) ElMessage.warning(rest);
    } catch (e) {
      reportFailure(e, (message) => `导出失败: ${message}`);
    } finally {
      lock.close();
    }
  }

  return { exportToExcel };
}
