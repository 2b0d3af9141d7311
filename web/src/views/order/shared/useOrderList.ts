import { computed, nextTick, reactive } from 'vue';
import type { OrderActionKey, OrderListData } from '@/api/order/common';
import { useUserInfo } from '@/stores/userInfo';
import { reportFailure } from '@/utils/request';
import { changedRows, HIGHLIGHT_MS, noticesFor, type LiveRow } from './liveList';
import { noticesEnabled, raiseNotice } from './orderNotices';
import { withActions } from './orderActions';
import { countReminder, sameReminder } from './reminder';
import { useLiveList } from './useLiveList';

export interface OrderQueryBase {
  pageNum: number;
  pageSize: number;
  dateRange?: string[];
  startDate?: string | Date;
  endDate?: string | Date;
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

  function currentRequest(): Q {
    const param = tableData.param as Q;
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

  // Which order a clicked notification opens: the page that shows the order's detail says.
  let openOrder: (row: T & { actions: OrderActionKey[] }) => void = () => undefined;
  let highlight: ReturnType<typeof setTimeout> | undefined;

  /**
   * Reloads the page as it stands (filters, page, selection and scroll stay), highlights what
   * changed, raises the notifications and shows the reminder again when its counts changed.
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
    if (!noticesEnabled(useUserInfo().userInfos.userName)) return;
    for (const notice of noticesFor(before, rows, document.hasFocus())) {
      raiseNotice(notice, (id) => {
        const row = tableData.data.find((r) => (r as unknown as LiveRow).id === id);
        if (row) openOrder(row as never);
      });
    }
  }

  const live = options.liveKind
    ? useLiveList({ kind: options.liveKind, reload: refresh })
    : undefined;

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
