import { computed, nextTick, reactive, watch } from 'vue';
import { ElMessage } from 'element-plus';
import type { OrderActionKey, OrderListData } from '@/api/order/common';
import { reportFailure } from '@/utils/request';
import { changedRows, HIGHLIGHT_MS, type LiveRow } from './liveList';
import { orderToOpen } from './orderToOpen';
import { withActions } from './orderActions';
import { countReminder, sameReminder } from './reminder';
import { useLiveList } from './useLiveList';

/** How many rows a notice's order is looked for among when it is not on the page. */
const FIND_PAGE_SIZE = 200;

export interface OrderQueryBase {
  pageNum: number;
  pageSize: number;
  dateRange?: string[];
  startDate?: string | Date;
  endDate?: string | Date;
  orderStatus?: string;
}

export interface OrderListOptions<T, Q extends OrderQueryBase> {
  initialParam: () => Q;
  /** The query "重置" puts in place; the initial one when not given. */
  resetParam?: () => Q;
  /** Fixed parameters every fetch sends (the server-side sort). */
  fixedParam?: Partial<Q>;
  list: (param: Q) => Promise<{ data: OrderListData<T> | null | undefined }>;
  /** The list's own text for a failed fetch, shown after the request layer's message. */
  fetchFailureText?: string;
  /** Runs after a successful fetch, once the table has been redrawn. */
  afterFetch?: (rows: (T & { actions: OrderActionKey[] })[]) => void;
  /**
   * The date range travels as its two ends only: the request leaves `dateRange` out, and
   * without a range sends no ends at all.
   */
  endsOnly?: boolean;
  /** The order in which the table shows a page; the server's order when not given. */
  displayOrder?: (rows: readonly (T & { actions: OrderActionKey[] })[]) => (T & {
    actions: OrderActionKey[];
  })[];
  /**
   * The kind's name in the change feed: while the list is shown it stays current by itself
   * (see useLiveList), highlights new and changed rows and raises the desktop notifications.
   */
  liveKind?: string;
}

/**
 * State and fetching of an order list page: the query, the rows as delivered (each with an
 * `actions` array), their display order and the loading mask. A failed fetch keeps the rows.
 */
export function useOrderList<T extends { actions?: OrderActionKey[] }, Q extends OrderQueryBase>(
  options: OrderListOptions<T, Q>,
) {
  const tableData = reactive({
    data: [] as (T & { actions: OrderActionKey[] })[],
    total: 0,
    loading: false,
    param: options.initialParam(),
    /** Keys of the rows a reload brought in new or changed, highlighted for a moment. */
    fresh: new Set<number>(),
  });

  const sortedTableData = computed(() =>
    options.displayOrder ? options.displayOrder(tableData.data as never) : tableData.data,
  );

  // The request of the page on screen: a quiet reload asks it again, not filters still being
  // typed into the form.
  let shownRequest: Q | undefined;

  /** The request of a query as it stands (the form's by default), its range put in order. */
  function currentRequest(param: Q = tableData.param as Q): Q {
    const range = param.dateRange;
    if (Array.isArray(range) && range.length === 2) {
      param.startDate = range[0];
      param.endDate = range[1];
    } else {
      // A cleared picker leaves null behind; no range travels as no pairs at all.
      param.dateRange = [];
      param.startDate = '';
      param.endDate = '';
    }
    Object.assign(param, options.fixedParam ?? {});
    const request = { ...param };
    if (options.endsOnly) {
      delete request.dateRange;
      if (!request.startDate) delete request.startDate;
      if (!request.endDate) delete request.endDate;
    }
    return request;
  }

  /** Whether the page came; a failed fetch keeps the rows. */
  async function fetchPage(quiet: boolean): Promise<boolean> {
    const request = quiet && shownRequest ? shownRequest : currentRequest();
    tableData.loading = !quiet;
    try {
      await live?.ready();
      const res = await options.list(request);
      shownRequest = request;
      tableData.data = withActions(res.data?.orderList) as never;
      tableData.total = res.data?.total ?? 0;
      await nextTick();
      // A quiet reload of the live list shows the reminder only when its counts changed.
      if (!quiet) options.afterFetch?.(tableData.data as never);
      return true;
    } catch (e) {
      // The request layer has shown the failure; the previous rows stay.
      if (options.fetchFailureText) reportFailure(e, options.fetchFailureText);
      return false;
    } finally {
      tableData.loading = false;
    }
  }

  const orderList = async () => {
    await fetchPage(false);
  };

  // How the page shows an order's detail, for a clicked notification.
  let openOrder: (row: T & { actions: OrderActionKey[] }) => void = () => undefined;
  let highlight: ReturnType<typeof setTimeout> | undefined;

  /**
   * Reloads the page as it stands (filters, page, selection and scroll stay), highlights what
   * changed and, when its counts changed, shows the reminder (an open one takes the new counts).
   */
  async function refresh() {
    const before = tableData.data.slice() as unknown as LiveRow[];
    const reminderBefore = countReminder(before);
    // A failed reload leaves the list where it was; the live list asks again later.
    if (!(await fetchPage(true))) throw new Error('reload failed');
    const rows = tableData.data as unknown as LiveRow[];
    tableData.fresh = changedRows(before, rows);
    clearTimeout(highlight);
    highlight = setTimeout(() => (tableData.fresh = new Set()), HIGHLIGHT_MS);
    if (!sameReminder(countReminder(rows), reminderBefore)) {
      options.afterFetch?.(tableData.data as never);
    }
  }

  /** The order by its key: from the page on screen, else asked of the server. */
  async function findOrder(id: number) {
    const onPage = tableData.data.find((r) => (r as unknown as LiveRow).id === id);
    if (onPage) return onPage;
    // Most likely among the rejected orders (a notice names a rejection), else among all.
    for (const orderStatus of ['rejected', '']) {
      const request = currentRequest({
        ...options.initialParam(),
        pageNum: 1,
        pageSize: FIND_PAGE_SIZE,
        orderStatus,
      });
      const res = await options.list(request);
      const found = withActions(res.data?.orderList).find(
        (r) => (r as unknown as LiveRow).id === id,
      );
      if (found) return found as T & { actions: OrderActionKey[] };
    }
    return undefined;
  }

  /** Opens the order a clicked notice asked for, once, when it is of this list's kind. */
  async function openAsked() {
    const asked = orderToOpen.value;
    if (!asked || asked.kind !== options.liveKind || asked.id === undefined) return;
    if (!live?.isShown()) return;
    orderToOpen.value = undefined;
    let row: (T & { actions: OrderActionKey[] }) | undefined;
    try {
      row = (await findOrder(asked.id)) as typeof row;
    } catch {
      // The request layer has said why.
      return;
    }
    if (row) openOrder(row);
    else ElMessage.warning(`未找到订单：${asked.orderId ?? asked.id}`);
  }

  const live = options.liveKind
    ? useLiveList({ kind: options.liveKind, reload: refresh, shown: () => void openAsked() })
    : undefined;
  if (options.liveKind) watch(orderToOpen, () => void openAsked());

  /** The page's own way of showing an order, for a clicked notification. */
  function onOpenOrder(open: (row: T & { actions: OrderActionKey[] }) => void) {
    openOrder = open;
  }

  function resetQuery() {
    tableData.param = (options.resetParam ?? options.initialParam)() as never;
    return orderList();
  }

  return { tableData, sortedTableData, orderList, resetQuery, onOpenOrder };
}
