import ExcelJS from 'exceljs';
import { ElMessage } from 'element-plus';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as api from '@/api/order/custom';
import type { CustomListQuery, CustomOrder } from '@/api/order/custom';
import * as download from '../../shared/download';
import { initialCustomQuery } from '../customModel';
import { useCustomExport } from './useCustomExport';

vi.mock('@/api/order/custom', async (original) => ({
  ...(await original<typeof import('@/api/order/custom')>()),
  listCustomOrders: vi.fn(),
  exportCustomOrders: vi.fn(),
}));
vi.mock('../../shared/download', async (original) => ({
  ...(await original<typeof import('../../shared/download')>()),
  saveFile: vi.fn(),
}));

const ok = { code: 0, message: '' };
const order = (id: number, o: CustomOrder = {}): CustomOrder => ({
  id,
  orderId: `C${id}`,
  orderStatus: 'confirmed',
  createTime: `2026-12-0${id} 09:00:00`,
  exported: 0,
  ...o,
});

/** The serials and eye letters of the saved workbook's rows, and the file name. */
async function saved(): Promise<{ name: string; rows: string[] }> {
  const [bytes, name] = vi.mocked(download.saveFile).mock.calls[0];
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.load(bytes as ArrayBuffer);
  const rows: string[] = [];
  wb.worksheets[0].eachRow((row, n) => {
    if (n > 1) rows.push(`${row.getCell(1).value ?? ''}|${row.getCell(8).value}`);
  });
  return { name, rows };
}

function setUp(rows: CustomOrder[], param: Partial<CustomListQuery> = {}) {
  const state = { rows, param: { ...initialCustomQuery(), ...param } };
  return {
    state,
    ...useCustomExport({ rows: () => state.rows, param: () => state.param }),
  };
}

let success: ReturnType<typeof vi.spyOn>;
let warning: ReturnType<typeof vi.spyOn>;
let error: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  success = vi.spyOn(ElMessage, 'success');
  warning = vi.spyOn(ElMessage, 'warning');
  error = vi.spyOn(ElMessage, 'error');
  vi.mocked(api.exportCustomOrders).mockResolvedValue({ ...ok, data: null });
});
afterEach(() => {
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

const today = new Date().toISOString().slice(0, 10);

describe('custom export', () => {
  it('exports the confirmed rows of the page in server order, exported before or not', async () => {
    const s = setUp([
      order(2, { exported: 1 }),
      order(1, { orderStatus: 'pending' }),
      order(3, { orderStatus: 'rejected' }),
      order(4),
    ]);
    await s.exportToExcel(false);
    expect(await saved()).toEqual({
      name: `联营下单_${today}.xlsx`,
      rows: ['2026-12-02|R', '|L', '2026-12-04|R', '|L'],
    });
    expect(api.exportCustomOrders).toHaveBeenCalledWith({ ids: [2, 4] });
    expect(s.state.rows.map((r) => r.exported)).toEqual([1, 0, 0, 1]);
    expect(success).toHaveBeenCalledWith('成功导出2条已确认订单');
    expect(api.listCustomOrders).not.toHaveBeenCalled();
  });

  it('exports the whole search with the exact times picked, other filters kept', async () => {
    vi.mocked(api.listCustomOrders).mockResolvedValue({
      ...ok,
      data: { orderList: [order(7), order(8)], total: 2 },
    });
    const range = ['2026-12-01 08:30:00', '2026-12-08 08:30:00'];
    const s = setUp([order(8), order(9, { orderStatus: 'pending' })], {
      pageNum: 3,
      customerName: '王',
      exported: 0,
      orderStatus: 'pending',
      dateRange: range,
    });
    await s.exportToExcel(true);
    expect(api.listCustomOrders).toHaveBeenCalledWith(
      expect.objectContaining({
        pageNum: 1,
        pageSize: 10000,
        orderStatus: 'confirmed',
        customerName: '王',
        exported: 0,
        startDate: range[0],
        endDate: range[1],
      }),
    );
    expect(api.exportCustomOrders).toHaveBeenCalledWith({ ids: [7, 8] });
    // Only the row of the page that was exported is marked; no new fetch.
    expect(s.state.rows.map((r) => r.exported)).toEqual([1, 0]);
    expect(api.listCustomOrders).toHaveBeenCalledTimes(1);
    expect(success).toHaveBeenCalledWith('成功导出2条已确认订单');
  });

  it('warns when the search holds more confirmed orders than one request brings', async () => {
    vi.mocked(api.listCustomOrders).mockResolvedValue({
      ...ok,
      data: { orderList: [order(1), order(2)], total: 10002 },
    });
    const s = setUp([], { exported: 0, dateRange: ['2026-12-01 00:00:00', '2026-12-02 00:00:00'] });
    await s.exportToExcel(true);
    expect(success).toHaveBeenCalledWith('成功导出2条已确认订单');
    expect(warning).toHaveBeenCalledWith('本次导出2条已确认订单，还有10000条未导出，请再次导出');
  });

  it.each([
    { all: false, range: [], text: '当前页没有已确认的订单可导出' },
    { all: true, range: [], text: '导出全部订单必须选择时间范围' },
    {
      all: true,
      range: ['2026-12-01 00:00:00', '2026-12-08 00:00:01'],
      text: '导出时间范围不能超过7天',
    },
    {
      all: true,
      range: ['2026-12-01 00:00:00', '2026-12-08 00:00:00'],
      text: '没有符合条件的订单可导出',
    },
  ])('warns "$text" and writes nothing', async ({ all, range, text }) => {
    vi.mocked(api.listCustomOrders).mockResolvedValue({ ...ok, data: { total: 0 } });
    const s = setUp([order(1, { orderStatus: 'pending' })], { dateRange: range });
    await s.exportToExcel(all);
    expect(warning).toHaveBeenCalledWith(text);
    expect(download.saveFile).not.toHaveBeenCalled();
    expect(api.exportCustomOrders).not.toHaveBeenCalled();
  });

  it('reports a failed marking after the file was saved, and leaves the rows unexported', async () => {
    vi.mocked(api.exportCustomOrders).mockRejectedValue(new Error('服务器繁忙'));
    const s = setUp([order(1)]);
    await s.exportToExcel(false);
    expect(download.saveFile).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith('导出失败: 服务器繁忙');
    expect(s.state.rows[0].exported).toBe(0);
    expect(success).not.toHaveBeenCalled();
  });
});
