// Wire pieces shared by the three order kinds (OK-lens, custom, partner).

/** What the signed-in user may do with one order now; decided by the server per order. */
export type OrderActionKey =
  'update_btn' | 'confirm_btn' | 'reject_btn' | 'resubmit_btn' | 'delete_btn';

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
