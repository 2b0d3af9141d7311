import JSZip from 'jszip';
import { ElMessage } from 'element-plus';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as api from '@/api/order/tiantong';
import type { PartnerListQuery, PartnerOrder } from '@/api/order/tiantong';
import * as download from '../../shared/download';
import { useTiantongExport } from './useTiantongExport';

vi.mock('@/api/order/tiantong', async (original) => ({
  ...(await original<typeof import('@/api/order/tiantong')>()),
  listPartnerOrders: vi.fn(),
  exportPartnerOrders: vi.fn(),
}));
vi.mock('../../shared/download', async (original) => ({
  ...(await original<typeof import('../../shared/download')>()),
  saveFile: vi.fn(),
}));

// These tests write real workbooks and archives (and start extractors): allow a loaded machine
// more than the default five seconds.
vi.setConfig({ testTimeout: 60_000 });

const ok = { code: 0, message: '' };
const order = (id: number, o: PartnerOrder = {}): PartnerOrder => ({
  id,
  orderId: `T${id}`,
  orderStatus: 'confirmed',
  exported: 0,
  customerName: `C${id}`,
  fittingInstitution: '一店',
  hasRightEye: 1,
  hasLeftEye: 1,
  ...o,
});

let warning: ReturnType<typeof vi.spyOn>;
let success: ReturnType<typeof vi.spyOn>;
let error: ReturnType<typeof vi.spyOn>;
const reload = vi.fn();

beforeEach(() => {
  warning = vi.spyOn(ElMessage, 'warning');
  success = vi.spyOn(ElMessage, 'success');
  error = vi.spyOn(ElMessage, 'error');
  vi.mocked(api.exportPartnerOrders).mockResolvedValue({ ...ok, data: null });
});
afterEach(() => {
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

const exporter = (rows: PartnerOrder[], param: Partial<PartnerListQuery> = {}) =>
  useTiantongExport({
    rows: () => rows,
    param: () => ({ pageNum: 2, pageSize: 10, ...param }),
    reload,
  });

const saved = () => vi.mocked(download.saveFile).mock.calls.map(([, name]) => name);
const today = () => new Date().toISOString().slice(0, 10);

describe('page export', () => {
  it('writes the unexported confirmed rows, one zip for two institutions, then marks them', async () => {
    await exporter([
      order(1, { orderStatus: 'pending' }),
      order(2, { exported: 1 }),
      order(3),
      order(4, { fittingInstitution: '二店' }),
    ]).exportToExcel();
    expect(saved()).toEqual([`朗安康天瞳订单_${today()}.zip`]);
    const [bytes] = vi.mocked(download.saveFile).mock.calls[0];
    expect(Object.keys((await JSZip.loadAsync(bytes)).files)).toEqual([
      `一店_${today()}.xlsx`,
      `二店_${today()}.xlsx`,
    ]);
    expect(api.exportPartnerOrders).toHaveBeenCalledWith({ ids: [3, 4] });
    expect(success).toHaveBeenCalledWith('导出成功');
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it('warns without a file when every confirmed row is exported already', async () => {
    await exporter([
      order(1, { exported: 1 }),
      order(2, { orderStatus: 'rejected' }),
    ]).exportToExcel();
    expect(warning).toHaveBeenCalledWith('当前页面没有未导出的已确认订单');
    expect(download.saveFile).not.toHaveBeenCalled();
  });

  it('adds nothing to a failed marking: no success, no fetch, no second message', async () => {
    vi.mocked(api.exportPartnerOrders).mockRejectedValue(new Error('服务器繁忙'));
    await exporter([order(1)]).exportToExcel();
    expect(saved()).toEqual([`一店_${today()}.xlsx`]);
    expect(success).not.toHaveBeenCalled();
    expect(error).not.toHaveBeenCalled();
    expect(reload).not.toHaveBeenCalled();
  });
});

describe('search export', () => {
  it.each([
    [undefined, '导出全部订单必须选择时间范围'],
    [['2026-12-01 00:00:00', '2026-12-09 00:00:00'], '导出时间范围不能超过7天'],
  ])('refuses the range %j', async (dateRange, message) => {
    await exporter([], { dateRange }).exportAllToExcel();
    expect(warning).toHaveBeenCalledWith(message);
    expect(api.listPartnerOrders).not.toHaveBeenCalled();
  });

  it('passes the 1st to the 8th and asks for the first 100 confirmed orders', async () => {
    vi.mocked(api.listPartnerOrders).mockResolvedValue({
      ...ok,
      data: { orderList: [order(5)], total: 1 },
    });
    const dateRange = ['2026-12-01 00:00:00', '2026-12-08 00:00:00'];
    await exporter([], { dateRange, customerName: '李', exported: 0 }).exportAllToExcel();
    expect(api.listPartnerOrders).toHaveBeenCalledWith({
      pageNum: 1,
      pageSize: 100,
      customerName: '李',
      exported: 0,
      orderStatus: 'confirmed',
      dateRange,
      startDate: '2026-12-01 00:00:00',
      endDate: '2026-12-08 00:00:00',
    });
    expect(api.exportPartnerOrders).toHaveBeenCalledWith({ ids: [5] });
    expect(success).toHaveBeenCalledWith('导出成功');
    expect(warning).not.toHaveBeenCalled();
  });

  it('says how many matching confirmed orders are left beyond the batch', async () => {
    const batch = Array.from({ length: 100 }, (_, i) => order(i + 1));
    vi.mocked(api.listPartnerOrders).mockResolvedValue({
      ...ok,
      data: { orderList: batch, total: 150 },
    });
    await exporter([], {
      dateRange: ['2026-12-01 00:00:00', '2026-12-02 00:00:00'],
      exported: 0,
    }).exportAllToExcel();
    expect(vi.mocked(api.exportPartnerOrders).mock.calls[0][0].ids).toHaveLength(100);
    expect(success).toHaveBeenCalledWith('导出成功');
    expect(warning).toHaveBeenCalledWith('本次导出100条已确认订单，还有50条未导出，请再次导出');
  });

  it('warns when the search holds no confirmed order', async () => {
    vi.mocked(api.listPartnerOrders).mockResolvedValue({ ...ok, data: { total: 0 } });
    await exporter([], {
      dateRange: ['2026-12-01 00:00:00', '2026-12-02 00:00:00'],
    }).exportAllToExcel();
    expect(warning).toHaveBeenCalledWith('没有已确认的订单可导出');
    expect(download.saveFile).not.toHaveBeenCalled();
  });
});
