import ExcelJS from 'exceljs';
import { ElMessage } from 'element-plus';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as api from '@/api/order/okglass';
import type { OkglassListQuery, OkglassOrder } from '@/api/order/okglass';
import { SessionExpiredError } from '@/utils/request';
import * as download from '../../shared/download';
import { useOkglassExport } from './useOkglassExport';

vi.mock('@/api/order/okglass', async (original) => ({
  ...(await original<typeof import('@/api/order/okglass')>()),
  listOkglassOrders: vi.fn(),
  exportOkglassOrders: vi.fn(),
}));
vi.mock('../../shared/download', async (original) => ({
  ...(await original<typeof import('../../shared/download')>()),
  saveFile: vi.fn(),
}));

const ok = { code: 0, message: '' };
const order = (id: number, o: OkglassOrder): OkglassOrder => ({
  id,
  orderId: `N${id}`,
  orderStatus: 'confirmed',
  createTime: `2026-12-01 0${id}:00:00`,
  customerName: `C${id}`,
  deptName: '一店',
  eyeSide: 'R',
  exported: 0,
  ...o,
});

/** The order numbers written into the saved workbook, in row order. */
async function savedOrderIds(): Promise<string[]> {
  const [bytes] = vi.mocked(download.saveFile).mock.calls[0];
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.load(bytes as ArrayBuffer);
  const ids: string[] = [];
  wb.worksheets[0].eachRow((row, n) => n > 1 && ids.push(String(row.getCell(1).value)));
  return ids;
}

let success: ReturnType<typeof vi.spyOn>;
let warning: ReturnType<typeof vi.spyOn>;
let error: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  success = vi.spyOn(ElMessage, 'success');
  warning = vi.spyOn(ElMessage, 'warning');
  error = vi.spyOn(ElMessage, 'error');
  vi.mocked(api.exportOkglassOrders).mockResolvedValue({ ...ok, data: null });
});
afterEach(() => {
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe('page export', () => {
  it('writes the confirmed rows in export order, marks them and reports the count', async () => {
    const rows = [
      order(1, { orderStatus: 'pending' }),
      order(2, { customerName: 'A', eyeSide: 'L', exported: 1 }),
      order(3, { customerName: 'B' }),
      order(4, { customerName: 'A', eyeSide: 'R' }),
    ];
    await useOkglassExport({
      rows: () => rows,
      param: () => ({ pageNum: 1, pageSize: 10 }),
    }).exportToExcel();

    expect(await savedOrderIds()).toEqual(['N4', 'N2', 'N3']);
    const [, name, type] = vi.mocked(download.saveFile).mock.calls[0];
    expect(name).toBe(`订单数据_${new Date().toISOString().slice(0, 10)}.xlsx`);
    expect(type).toBe('application/vnd.openxmlformats-officedocument.spreadsheetml.sheet');
    expect(api.exportOkglassOrders).toHaveBeenCalledWith({ ids: [4, 2, 3] });
    expect(rows.map((r) => r.exported)).toEqual([0, 1, 1, 1]);
    expect(success).toHaveBeenCalledWith('成功导出3条已确认订单');
  });

  it('keeps the file but reports only the failed marking', async () => {
    vi.mocked(api.exportOkglassOrders).mockRejectedValue(new Error('服务器繁忙'));
    const rows = [order(1, {})];
    await useOkglassExport({
      rows: () => rows,
      param: () => ({ pageNum: 1, pageSize: 10 }),
    }).exportToExcel();
    expect(download.saveFile).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith('更新导出状态失败');
    expect(success).not.toHaveBeenCalled();
    expect(rows[0].exported).toBe(0);
  });

  it.each([
    [
      'page export, at the marking',
      () => vi.mocked(api.exportOkglassOrders).mockRejectedValue(new SessionExpiredError()),
      (run: ReturnType<typeof useOkglassExport>) => run.exportToExcel(),
    ],
    [
      'search export, at the search',
      () => vi.mocked(api.listOkglassOrders).mockRejectedValue(new SessionExpiredError()),
      (run: ReturnType<typeof useOkglassExport>) => run.exportAllToExcel(),
    ],
  ])('adds no toast to the expiry alert: %s', async (_, arrange, act) => {
    arrange();
    const dateRange = ['2026-12-01 00:00:00', '2026-12-02 00:00:00'];
    await act(
      useOkglassExport({
        rows: () => [order(1, {})],
        param: () => ({ pageNum: 1, pageSize: 10, dateRange }),
      }),
    );
    expect(error).not.toHaveBeenCalled();
    expect(success).not.toHaveBeenCalled();
  });

  it('warns and writes nothing when the page has no confirmed order', async () => {
    await useOkglassExport({
      rows: () => [order(1, { orderStatus: 'rejected' })],
      param: () => ({ pageNum: 1, pageSize: 10 }),
    }).exportToExcel();
    expect(warning).toHaveBeenCalledWith('当前页没有已确认的订单可导出');
    expect(download.saveFile).not.toHaveBeenCalled();
  });
});

describe('search export', () => {
  const query = (o: Partial<OkglassListQuery>): OkglassListQuery => ({
    pageNum: 3,
    pageSize: 10,
    customerName: '李',
    orderStatus: 'pending',
    dateRange: ['2026-12-01 00:00:00', '2026-12-08 00:00:00'],
    ...o,
  });

  it.each([
    [[], '导出全部订单必须选择时间范围'],
    [['2026-12-01 00:00:00', '2026-12-08 00:00:01'], '导出时间范围不能超过7天'],
  ])('refuses the range %j', async (dateRange, message) => {
    await useOkglassExport({
      rows: () => [],
      param: () => query({ dateRange }),
    }).exportAllToExcel();
    expect(warning).toHaveBeenCalledWith(message);
    expect(api.listOkglassOrders).not.toHaveBeenCalled();
  });

  it('asks for the first 100 confirmed orders of the range and marks them on the page', async () => {
    vi.mocked(api.listOkglassOrders).mockResolvedValue({
      ...ok,
      data: { orderList: [order(5, {}), order(6, {})], total: 2 },
    });
    const pageRows = [order(6, { orderStatus: 'confirmed' }), order(9, {})];
    await useOkglassExport({
      rows: () => pageRows,
      param: () => query({ exported: 0 }),
    }).exportAllToExcel();

    expect(api.listOkglassOrders).toHaveBeenCalledWith(
      expect.objectContaining({
        pageNum: 1,
        pageSize: 100,
        orderStatus: 'confirmed',
        customerName: '李',
        exported: 0,
        startDate: new Date(2026, 11, 1),
        endDate: new Date(2026, 11, 8),
        sortField: 'status_priority,createTime',
        sortOrder: 'desc,desc',
      }),
    );
    const [, name] = vi.mocked(download.saveFile).mock.calls[0];
    expect(name).toBe(`全部已确认订单_${new Date().toISOString().slice(0, 10)}.xlsx`);
    expect(pageRows.map((r) => r.exported)).toEqual([1, 0]);
    expect(success).toHaveBeenCalledWith('成功导出2条已确认订单');
    expect(warning).not.toHaveBeenCalled();
  });

  it('says how many confirmed orders of the search are left for the next run', async () => {
    const batch = Array.from({ length: 100 }, (_, i) => order(i + 1, {}));
    vi.mocked(api.listOkglassOrders).mockResolvedValue({
      ...ok,
      data: { orderList: batch, total: 130 },
    });
    await useOkglassExport({
      rows: () => [],
      param: () => query({ exported: 0 }),
    }).exportAllToExcel();
    expect(await savedOrderIds()).toHaveLength(100);
    expect(success).toHaveBeenCalledWith('成功导出100条已确认订单');
    expect(warning).toHaveBeenCalledWith('本次导出100条已确认订单，还有30条未导出，请再次导出');
  });

  it('gives no remainder warning when the marking failed: nothing was marked', async () => {
    vi.mocked(api.listOkglassOrders).mockResolvedValue({
      ...ok,
      data: { orderList: [order(1, {})], total: 130 },
    });
    vi.mocked(api.exportOkglassOrders).mockRejectedValue(new Error('服务器繁忙'));
    await useOkglassExport({
      rows: () => [],
      param: () => query({ exported: 0 }),
    }).exportAllToExcel();
    expect(error).toHaveBeenCalledWith('更新导出状态失败');
    expect(warning).not.toHaveBeenCalled();
  });

  it('warns when the search holds no confirmed order', async () => {
    vi.mocked(api.listOkglassOrders).mockResolvedValue({ ...ok, data: { total: 0 } });
    await useOkglassExport({ rows: () => [], param: () => query({}) }).exportAllToExcel();
    expect(warning).toHaveBeenCalledWith('没有已确认的订单可导出');
    expect(download.saveFile).not.toHaveBeenCalled();
  });
});
