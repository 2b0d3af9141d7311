// Wire pieces shared by the three order kinds (OK-lens, custom, partner).
import { quietRequest } from '@/utils/request';

/** What the signed-in user may do with one order now; decided by the server per order. */
export type OrderActionKey =
  'update_btn' | 'confirm_btn' | 'reject_btn' | 'resubmit_btn' | 'delete_btn' | 'receive_btn';

/** Answer of every order list operation; either part may be missing. */
export interface OrderListData<T> {
  orderList?: T[];
  total?: number;
}

/** Body of every order kind's status change. */
export interface SetOrderStatusBody {
  id: number;
  status: string;
  rejectReason?: string;
}

/** Body of every order kind's export marking. */
export interface ExportOrdersBody {
  ids: number[];
}

/** What happened to an order: the codes of its history's events. */
export type OrderEventAction =
  | 'created'
  | 'createdFrom'
  | 'edited'
  | 'resubmitted'
  | 'rejected'
  | 'confirmed'
  | 'exported'
  | 'deleted'
  | 'statusSet'
  | 'shipped'
  | 'shipmentCorrected'
  | 'received'
  | 'attachmentAdded'
  | 'attachmentRemoved';

/** One changed field of an edit: the record's own key, the values as the list gives them. */
export interface OrderFieldChange {
  field: string;
  old: unknown;
  new: unknown;
}

/** One event of an order's history, with the account and department of the time. */
export interface OrderEvent {
  id: number;
  time: string;
  action: OrderEventAction | string;
  /** The order's status after the event. */
  status?: string;
  userName?: string;
  nickName?: string;
  deptName?: string;
  reason?: string | null;
  fromId?: number | null;
  fromOrderId?: string | null;
  changes?: OrderFieldChange[];
}

/** Answer of every order history operation: the events, oldest first. */
export interface OrderHistoryData {
  list?: OrderEvent[];
  total?: number;
}

/** The three order kinds, as the server's paths and its change feed name them. */
export type OrderKind = 'okglass' | 'custom' | 'tiantong';

export const ORDER_KINDS: readonly OrderKind[] = ['okglass', 'custom', 'tiantong'];

/** Where the change feed stands: opaque, sent back exactly as it came. */
export type FeedVersion = string | number;

/** An order of the caller's scope rejected since the version asked from. */
export interface RejectedOrder {
  kind: string;
  /** The row key the lists and details use. */
  id: number;
  /** The order number users see. */
  orderId: string;
  reason?: string;
}

/** Answer of `order/changes`: where the feed stands and what happened since the asked version. */
export interface OrderChangesData {
  version: FeedVersion;
  /** The kinds changed in the caller's scope. */
  kinds: string[];
  /** Per kind the caller may confirm: how many orders became pending (kinds with none left out). */
  pending?: Partial<Record<string, number>>;
  /** Newest first, at most 20. */
  rejected?: RejectedOrder[];
  /**
   * Newest first, at most 20: orders the maker shipped, for whoever may confirm their receipt;
   * `reason` is the courier and the tracking number.
   */
  shipped?: RejectedOrder[];
  /** More rejections or shipments happened than `rejected` and `shipped` hold. */
  truncated?: boolean;
}

/**
 * What changed since `since`; without it the question is a first one (sent as 0, a version the
 * feed never gives) and the answer only says where the feed stands. A background read, silent
 * when it fails (the feed asks again later) except for an ended session.
 */
export async function orderChanges(since?: FeedVersion): Promise<OrderChangesData> {
  const envelope = await quietRequest<OrderChangesData>({
    url: '/api/v1/order/changes',
    method: 'get',
    params: { since: since ?? 0 },
  });
  if (!envelope.data) throw new Error(envelope.message ?? '');
  return envelope.data;
}

/**
 * The caller's rejected orders of one kind with the buttons the server grants on each (the
 * notices ask who may resubmit them); a background read like the feed.
 */
export async function rejectedOrders(
  kind: OrderKind,
): Promise<{ id: number; actions?: OrderActionKey[] }[]> {
  const envelope = await quietRequest<OrderListData<{ id: number; actions?: OrderActionKey[] }>>({
    url: `/api/v1/order/${kind}/list`,
    method: 'get',
    params: { pageNum: 1, pageSize: 200, orderStatus: 'rejected' },
  });
  return envelope.data?.orderList ?? [];
}
