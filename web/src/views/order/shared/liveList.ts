import type { OrderActionKey } from '@/api/order/common';
import type { Shipment } from '@/api/order/shipments';
import { shipmentText } from './shipment/shipment';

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
  shipment?: Shipment | null;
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

export interface OrderNotice {
  title: string;
  body: string;
  /** The order a click opens. */
  id: number;
}

/**
 * The desktop notifications a reload calls for. A reviewer (whoever may confirm the order) hears
 * of orders that became pending, as one notice, only while the window is not focused; a store
 * (whoever may resubmit the order) hears of each order that became rejected, with its reason,
 * and (whoever may confirm its receipt) of each order that the maker shipped, with the shipment.
 */
export function noticesFor(
  before: readonly LiveRow[],
  after: readonly LiveRow[],
  focused: boolean,
): OrderNotice[] {
  const earlier = new Map(before.map((r) => [r.id, r.orderStatus]));
  const became = (row: LiveRow, status: string) =>
    row.orderStatus === status && earlier.get(row.id) !== status;
  const notices: OrderNotice[] = [];
  const pending = after.filter((r) => became(r, 'pending') && r.actions?.includes('confirm_btn'));
  if (pending.length > 0 && !focused) {
    notices.push({ title: `新订单待审核：${pending.length}`, body: '', id: pending[0].id });
  }
  for (const row of after) {
    if (became(row, 'rejected') && row.actions?.includes('resubmit_btn')) {
      notices.push({
        title: `订单被驳回：${row.orderId ?? ''}`,
        body: row.rejectReason ?? '',
        id: row.id,
      });
    }
  }
  const shippedBefore = new Map(before.map((r) => [r.id, Boolean(r.shipment)]));
  for (const row of after) {
    if (row.shipment && !shippedBefore.get(row.id) && row.actions?.includes('receive_btn')) {
      notices.push({
        title: `订单已发货：${row.orderId ?? ''}`,
        body: shipmentText(row.shipment),
        id: row.id,
      });
    }
  }
  return notices;
}

/** The table's row class: rows a reload brought in new or changed stand out for a moment. */
export function freshRowClass<R>(fresh: () => ReadonlySet<number> | undefined) {
  return ({ row }: { row: R }) =>
    fresh()?.has((row as { id?: number }).id ?? 0) ? 'order-row-fresh' : '';
}
