import type { OrderActionKey, OrderChangesData, RejectedOrder } from '@/api/order/common';

/** How often a shown order list asks whether it changed. */
export const POLL_INTERVAL_MS = 10_000;
/** The longest wait between two questions after failures. */
export const MAX_RETRY_MS = 5 * 60_000;
/** How long new and changed rows stay highlighted. */
export const HIGHLIGHT_MS = 3_000;

/** The wait before the next question: the interval, doubled after each failure in a row. */
export function nextDelay(failures: number): number {
  if (failures <= 0) return POLL_INTERVAL_MS;
  return Math.min(POLL_INTERVAL_MS * 2 ** Math.min(failures, 16), MAX_RETRY_MS);
}

export interface LiveRow {
  id: number;
  orderId?: string;
  orderStatus?: string;
  rejectReason?: string;
  actions?: OrderActionKey[];
}

/** A row's content apart from its buttons, to tell a changed row from an unchanged one. */
function content(row: LiveRow): string {
  return JSON.stringify(row, (key, value: unknown) => (key === 'actions' ? undefined : value));
}

/** The keys of the rows of `after` that are new on the page or differ from `before`. */
export function changedRows(before: readonly LiveRow[], after: readonly LiveRow[]): Set<number> {
  const earlier = new Map(before.map((r) => [r.id, content(r)]));
  const changed = new Set<number>();
  for (const row of after) {
    if (earlier.get(row.id) !== content(row)) changed.add(row.id);
  }
  return changed;
}

/** Which order a notice's click opens: a kind's list, and the order when one is named. */
export interface OrderToOpen {
  kind: string;
  id?: number;
  orderId?: string;
}

export interface OrderNotice {
  title: string;
  body: string;
  /** One notice per tag on the desktop: a later one replaces it. */
  tag: string;
  open: OrderToOpen;
}

/**
 * A reviewer (a caller the feed counts pending orders for) hears how many orders became
 * pending since the last answer, as one notice, only while the window is not focused; its
 * click opens the list of the kind with the most.
 */
export function pendingNotice(
  answer: Pick<OrderChangesData, 'pending'>,
  focused: boolean,
): OrderNotice | undefined {
  if (focused) return undefined;
  const counts = Object.entries(answer.pending ?? {}).filter(
    (entry): entry is [string, number] => typeof entry[1] === 'number' && entry[1] > 0,
  );
  if (counts.length === 0) return undefined;
  const total = counts.reduce((sum, [, n]) => sum + n, 0);
  const [kind] = counts.reduce((most, entry) => (entry[1] > most[1] ? entry : most));
  return { title: `新订单待审核：${total}`, body: '', tag: 'orders-pending', open: { kind } };
}

/** One notice per rejected order the caller may resubmit, with its number and reason. */
export function rejectionNotices(
  answer: Pick<OrderChangesData, 'rejected'>,
  mayResubmit: (order: RejectedOrder) => boolean,
): OrderNotice[] {
  return (answer.rejected ?? []).filter(mayResubmit).map((order) => ({
    title: `订单被驳回：${order.orderId}`,
    body: order.reason ?? '',
    tag: `order-${order.kind}-${order.id}`,
    open: { kind: order.kind, id: order.id, orderId: order.orderId },
  }));
}

/**
 * One notice per order the maker shipped since the last answer, with its courier and tracking
 * number; the feed names them only to whoever may confirm their receipt (the ordering store).
 */
export function shipmentNotices(answer: Pick<OrderChangesData, 'shipped'>): OrderNotice[] {
  return (answer.shipped ?? []).map((order) => ({
    title: `订单已发货：${order.orderId}`,
    body: order.reason ?? '',
    tag: `order-${order.kind}-${order.id}`,
    open: { kind: order.kind, id: order.id, orderId: order.orderId },
  }));
}

/** The table's row class: rows a reload brought in new or changed stand out for a moment. */
export function freshRowClass<R>(fresh: () => ReadonlySet<number> | undefined) {
  return ({ row }: { row: R }) =>
    fresh()?.has((row as { id?: number }).id ?? 0) ? 'order-row-fresh' : '';
}
