import { describe, expect, it, vi } from 'vitest';
import type { OrderActionKey } from '@/api/order/common';
import { displayOrder } from './displayOrder';
import { orderToOpen } from './orderToOpen';
import { useOrderList, type OrderQueryBase } from './useOrderList';

const reportFailure = vi.hoisted(() => vi.fn());
vi.mock('@/utils/request', () => ({ reportFailure }));

interface Query extends OrderQueryBase {
  customerName: string;
  deptName?: string;
  sortField?: string;
}

interface Row {
  id: number;
  orderStatus?: string;
  actions?: OrderActionKey[];
}

/** A list operation that gives the answers in turn (an Error is thrown). */
function answering(answers: ({ data: unknown } | Error)[]) {
  return vi.fn(async (param: Query) => {
    void param;
    const next = answers.shift();
    if (next instanceof Error) throw next;
    return next as { data: { orderList?: Row[]; total?: number } };
  });
}

function setUp(answers: ({ data: unknown } | Error)[], fetchFailureText?: string) {
  const list = answering(answers);
  const afterFetch = vi.fn();
  const state = useOrderList<Row, Query>({
    initialParam: () => ({ pageNum: 1, pageSize: 10, customerName: '', dateRange: [] }),
    resetParam: () => ({ pageNum: 1, pageSize: 10, customerName: '', deptName: '' }),
    fixedParam: { sortField: 'status_priority,createTime' },
    list,
    afterFetch,
    fetchFailureText,
    displayOrder: (rows) => displayOrder(rows),
  });
  return { ...state, list, afterFetch };
}

describe('useOrderList', () => {
  it('reads a page without list or total as empty, and gives rows without actions none', async () => {
    const s = setUp([{ data: null }, { data: { orderList: [{ id: 1 }], total: 1 } }]);
    await s.orderList();
    expect([s.tableData.data, s.tableData.total]).toEqual([[], 0]);
    await s.orderList();
    expect(s.tableData.data[0].actions).toEqual([]);
    expect(s.afterFetch).toHaveBeenCalledTimes(2);
  });

  it('asks for the page in force, with the range split into its two ends', async () => {
    const s = setUp([{ data: {} }, { data: {} }]);
    Object.assign(s.tableData.param, {
      pageNum: 3,
      customerName: '李',
      dateRange: ['2026-12-01 00:00:00', '2026-12-02 00:00:00'],
    });
    await s.orderList();
    expect(s.list.mock.calls[0][0]).toMatchObject({
      pageNum: 3,
      customerName: '李',
      startDate: '2026-12-01 00:00:00',
      endDate: '2026-12-02 00:00:00',
      sortField: 'status_priority,createTime',
    });
    // A cleared picker (null) sends no range and empty ends.
    s.tableData.param.dateRange = null as unknown as string[];
    await s.orderList();
    expect(s.list.mock.calls[1][0]).toMatchObject({ dateRange: [], startDate: '', endDate: '' });
  });

  it('keeps the previous rows when a fetch fails, and lifts the loading mask', async () => {
    const s = setUp([{ data: { orderList: [{ id: 7 }], total: 1 } }, new Error('down')]);
    await s.orderList();
    await s.orderList();
    expect(s.tableData.data.map((r) => r.id)).toEqual([7]);
    expect(s.tableData.loading).toBe(false);
    expect(s.afterFetch).toHaveBeenCalledTimes(1);
    expect(reportFailure).not.toHaveBeenCalled();
  });

  it("adds the list's own failure text when it has one", async () => {
    const failure = new Error('down');
    const s = setUp([failure], '获取订单列表失败');
    await s.orderList();
    expect(reportFailure).toHaveBeenCalledWith(failure, '获取订单列表失败');
  });

  it('resets to the reset query, page size included, and fetches', async () => {
    const s = setUp([{ data: {} }]);
    Object.assign(s.tableData.param, { pageNum: 4, pageSize: 50, customerName: '王' });
    await s.resetQuery();
    expect(s.list.mock.calls[0][0]).toMatchObject({
      pageNum: 1,
      pageSize: 10,
      customerName: '',
      deptName: '',
    });
  });

  it('can send the range as its two ends alone and keep the server order', async () => {
    const list = vi.fn(async (param: Query) => {
      void param;
      return { data: { orderList: [{ id: 2 }, { id: 1 }] as Row[] } };
    });
    const s = useOrderList<Row, Query>({
      initialParam: () => ({ pageNum: 1, pageSize: 10, customerName: '', dateRange: [] }),
      list,
      endsOnly: true,
    });
    await s.orderList();
    expect(list.mock.calls[0][0]).toEqual({ pageNum: 1, pageSize: 10, customerName: '' });
    s.tableData.param.dateRange = ['2026-12-01 00:00:00', '2026-12-03 00:00:00'];
    await s.orderList();
    expect(list.mock.calls[1][0]).toEqual({
      pageNum: 1,
      pageSize: 10,
      customerName: '',
      startDate: '2026-12-01 00:00:00',
      endDate: '2026-12-03 00:00:00',
    });
    expect(s.sortedTableData.value.map((r) => r.id)).toEqual([2, 1]);
  });
});

const liveReload = vi.hoisted(() => ({
  reload: undefined as undefined | (() => Promise<void>),
  ready: Promise.resolve(),
}));
vi.mock('./useLiveList', () => ({
  useLiveList: (options: { reload: () => Promise<void> }) => {
    liveReload.reload = options.reload;
    // The list set up last is the one on screen.
    return { ready: () => liveReload.ready, isShown: () => liveReload.reload === options.reload };
  },
}));
const warning = vi.hoisted(() => vi.fn());
vi.mock('element-plus', () => ({ ElMessage: { warning } }));

describe('useOrderList, live', () => {
  function setUpLive(answers: ({ data: unknown } | Error)[]) {
    const list = answering(answers);
    const afterFetch = vi.fn();
    const state = useOrderList<Row, Query>({
      initialParam: () => ({ pageNum: 2, pageSize: 10, customerName: '张', dateRange: [] }),
      list,
      afterFetch,
      liveKind: 'okglass',
    });
    return { ...state, list, afterFetch, reload: liveReload.reload! };
  }

  const page = (...rows: Row[]) => ({ data: { orderList: rows, total: rows.length } });

  it('reloads the page on screen, not filters still being typed, and marks what changed', async () => {
    const s = setUpLive([
      page({ id: 1, orderStatus: 'pending' }, { id: 2, orderStatus: 'confirmed' }),
      page({ id: 3, orderStatus: 'pending' }, { id: 1, orderStatus: 'rejected' }),
      page({ id: 3, orderStatus: 'pending' }, { id: 1, orderStatus: 'rejected' }),
    ]);
    await s.orderList();
    s.tableData.param.customerName = '李';
    await s.reload();
    expect(s.list.mock.calls[1][0]).toMatchObject({ pageNum: 2, customerName: '张' });
    expect(s.tableData.loading).toBe(false);
    expect([...s.tableData.fresh].sort()).toEqual([1, 3]);
    // The reminder again only when its counts changed: 1 pending → 1 pending and 1 rejected.
    expect(s.afterFetch).toHaveBeenCalledTimes(2);
    await s.reload();
    expect(s.afterFetch).toHaveBeenCalledTimes(2);
    expect(s.tableData.fresh.size).toBe(0);
  });

  it('reads its first page only once the change feed has said where it stands', async () => {
    let placed: () => void = () => undefined;
    liveReload.ready = new Promise((resolve) => (placed = resolve));
    const s = setUpLive([page({ id: 1, orderStatus: 'pending' })]);
    const loading = s.orderList();
    await Promise.resolve();
    expect(s.list).not.toHaveBeenCalled();
    placed();
    await loading;
    expect(s.tableData.data.map((r) => r.id)).toEqual([1]);
    liveReload.ready = Promise.resolve();
  });

  it('fails a reload that did not come, keeping the rows, so that it is asked again', async () => {
    const s = setUpLive([page({ id: 1, orderStatus: 'pending' }), new Error('网络连接错误')]);
    await s.orderList();
    await expect(s.reload()).rejects.toThrow();
    expect(s.tableData.data.map((r) => r.id)).toEqual([1]);
  });

  it.each([
    {
      name: 'on the page: opened without asking',
      answers: [page({ id: 4, orderStatus: 'rejected' })],
      asks: [],
      opened: 4,
    },
    {
      name: 'not on the page: looked for among the rejected orders',
      answers: [page({ id: 1 }), page({ id: 4, orderStatus: 'rejected' })],
      asks: ['rejected'],
      opened: 4,
    },
    {
      name: 'resubmitted since: looked for among all',
      answers: [page({ id: 1 }), page({ id: 2 }), page({ id: 4, orderStatus: 'pending' })],
      asks: ['rejected', ''],
      opened: 4,
    },
    {
      name: 'gone: said so',
      answers: [page({ id: 1 }), page(), page()],
      asks: ['rejected', ''],
      opened: undefined,
    },
  ])("opens a notice's order by its key when $name", async ({ answers, asks, opened }) => {
    warning.mockClear();
    const s = setUpLive(answers);
    const open = vi.fn();
    s.onOpenOrder(open);
    await s.orderList();
    orderToOpen.value = { kind: 'okglass', id: 4, orderId: 'OK4' };
    await vi.waitFor(() => expect(orderToOpen.value).toBeUndefined());
    await vi.waitFor(() => expect(open.mock.calls.length + warning.mock.calls.length).toBe(1));
    expect(s.list.mock.calls.slice(1).map(([q]) => q.orderStatus)).toEqual(asks);
    for (const [q] of s.list.mock.calls.slice(1)) {
      // Looked for from the first page, whatever filter the list has on screen.
      expect(q).toMatchObject({ pageNum: 1, pageSize: 200, customerName: '张' });
    }
    expect(open.mock.calls.map(([row]) => row.id)).toEqual(opened ? [opened] : []);
    expect(warning.mock.calls).toEqual(opened ? [] : [['未找到订单：OK4']]);
  });

  it("leaves another kind's order to that kind's list", async () => {
    const s = setUpLive([page({ id: 4 })]);
    const open = vi.fn();
    s.onOpenOrder(open);
    await s.orderList();
    orderToOpen.value = { kind: 'custom', id: 4, orderId: 'DZ4' };
    await Promise.resolve();
    expect(orderToOpen.value).toEqual({ kind: 'custom', id: 4, orderId: 'DZ4' });
    expect(open).not.toHaveBeenCalled();
    orderToOpen.value = undefined;
  });
});
