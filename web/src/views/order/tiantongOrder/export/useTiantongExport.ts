import { ElLoading, ElMessage } from 'element-plus';
import {
  exportPartnerOrders,
  listPartnerOrders,
  type PartnerListQuery,
  type PartnerOrder,
} from '@/api/order/tiantong';
import { reportFailure } from '@/utils/request';
import { saveFile, utcDateStamp } from '../../shared/download';
import { loadExcel } from '../../shared/excel';
import { checkExportRange } from '../../shared/exportRange';
import { remainderWarning, SEARCH_EXPORT_BATCH } from '../../shared/remainder';
import { packWorkbooks } from './archive';
import { buildPartnerWorkbooks } from './workbook';

/** Writes the workbooks and hands the browser one .xlsx, or a zip when there are several. */
async function saveWorkbooks(orders: readonly PartnerOrder[]): Promise<void> {
  const [excel, zipModule] = await Promise.all([loadExcel(), import('jszip')]);
  const date = utcDateStamp();
  const files = await Promise.all(
    buildPartnerWorkbooks(excel, orders, date).map(async (f) => ({
      fileName: f.fileName,
      bytes: new Uint8Array(await f.workbook.xlsx.writeBuffer()),
    })),
  );
  const file = await packWorkbooks(zipModule.default, files, date);
  saveFile(file.bytes, file.name, file.type);
}

/** A failed server call, which the request layer has reported already. */
class ReportedFailure extends Error {}

async function serverCall<T>(call: Promise<T>): Promise<T> {
  try {
    return await call;
  } catch (e) {
    throw new ReportedFailure(String(e));
  }
}

interface ListState {
  rows: () => readonly PartnerOrder[];
  param: () => PartnerListQuery;
  /** Fetches the list again after a successful export. */
  reload: () => unknown;
}

/** The two workbook commands of the partner list. */
export function useTiantongExport(state: ListState) {
  /**
   * Locks the screen, writes the collected orders, marks them exported and fetches again.
   * Resolves true when all of it succeeded; the lock is lifted in every case.
   */
  async function run(
    lockText: string,
    collect: () => Promise<PartnerOrder[] | undefined>,
  ): Promise<boolean> {
    const lock = ElLoading.service({ lock: true, text: lockText });
    try {
      const orders = await collect();
      if (!orders) return false;
      await saveWorkbooks(orders);
      await serverCall(exportPartnerOrders({ ids: orders.map((o) => o.id as number) }));
      ElMessage.success('导出成功');
      state.reload();
      return true;
    } catch (e) {
      // Server calls report themselves; a workbook that could not be written needs saying.
      if (!(e instanceof ReportedFailure)) reportFailure(e, (m) => `导出失败: ${m}`);
      return false;
    } finally {
      lock.close();
    }
  }

  async function exportToExcel() {
    const orders = state.rows().filter((r) => r.orderStatus === 'confirmed' && r.exported !== 1);
    if (orders.length === 0) {
      ElMessage.warning('当前页面没有未导出的已确认订单');
      return;
    }
    await run('正在导出，请稍候...', async () => orders);
  }

  async function exportAllToExcel() {
    const param = state.param();
    const check = checkExportRange(param.dateRange);
    if ('warning' in check) {
      ElMessage.warning(check.warning);
      return;
    }
    // The ends travel as the texts the picker gave.
    const [startDate, endDate] = param.dateRange as string[];
    let remainder: string | undefined;
    const done = await run('正在导出全部已确认订单，请稍候...', async () => {
      const res = await serverCall(
        listPartnerOrders({
          ...param,
          pageNum: 1,
          pageSize: SEARCH_EXPORT_BATCH,
          orderStatus: 'confirmed',
          startDate,
          endDate,
        }),
      );
      const orders = res.data?.orderList ?? [];
      if (orders.length === 0) {
        ElMessage.warning('没有已确认的订单可导出');
        return undefined;
      }
      // The search may hold more than one batch: say what is left for the next run.
      remainder = remainderWarning(orders.length, res.data?.total, param.exported);
      return orders;
    });
    if (done && remainder) ElMessage.warning(remainder);
  }

  return { exportToExcel, exportAllToExcel };
}
