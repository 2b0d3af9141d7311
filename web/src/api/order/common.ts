// Wire pieces shared by the three order kinds (OK-lens, custom, partner).
import { http, type ApiEnvelope } from '@/utils/request';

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
  | 'received';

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

/** Answer of `order/changes`: the feed's current version and the kinds changed since the asked one. */
export interface OrderChangesData {
  version: number;
  kinds: string[];
}

/** Whether the order lists changed since `since`; silent when it fails (the poll retries). */
export async function orderChanges(since: number): Promise<OrderChangesData> {
  const response = await http.request<ApiEnvelope<OrderChangesData>>({
    url: '/api/v1/order/changes',
    method: 'get',
    params: { since },
  });
  const envelope = response.data;
  if (envelope?.code !== 0 || !envelope.data) throw new Error(envelope?.message ?? '');
  return envelope.data;
}
