// The operations every order kind offers, from one definition: the kind names the path
// (/api/v1/order/<kind>/<verb>), the verbs and methods are the same for all three.
import { apiClient } from '@/utils/request';
import type {
  ExportOrdersBody,
  OrderHistoryData,
  OrderKind,
  OrderListData,
  SetOrderStatusBody,
} from './common';
import type { ShipItem, ShipVerdict } from './shipments';

export function orderOperations<Order extends object, Query extends object, Preadd>(
  kind: OrderKind,
) {
  const url = (verb: string) => `/api/v1/order/${kind}/${verb}`;
  return {
    list: (params: Query) =>
      apiClient<OrderListData<Order>>({ url: url('list'), method: 'get', params }),
    /** A fresh order number and the caller's proposals for a new order. */
    preadd: () => apiClient<Preadd>({ url: url('preadd'), method: 'get' }),
    add: (data: Order) => apiClient({ url: url('add'), method: 'post', data }),
    edit: (data: Order) => apiClient({ url: url('edit'), method: 'put', data }),
    /** Marks the orders exported. */
    export: (data: ExportOrdersBody) => apiClient({ url: url('export'), method: 'put', data }),
    /** Confirms, rejects (with `rejectReason`), resubmits or deletes one order. */
    setStatus: (data: SetOrderStatusBody) =>
      apiClient({ url: url('setStatus'), method: 'put', data }),
    /** Records (or corrects) the shipments of all the lines, or of none when one is refused. */
    ship: (items: ShipItem[]) =>
      apiClient<{ shipped: number }>({
        url: url('ship'),
        method: 'put',
        data: { items },
      }),
    /** The verdict on each shipping line, with nothing recorded. */
    checkShipments: (items: ShipItem[]) =>
      apiClient<{ items: ShipVerdict[] }>({
        url: url('ship'),
        method: 'put',
        data: { check: true, items },
      }),
    /** Confirms the receipt of the orders at the store (确认收货). */
    receive: (ids: number[]) => apiClient({ url: url('receive'), method: 'put', data: { ids } }),
    /** Every event of one order, oldest first. */
    history: (id: number) =>
      apiClient<OrderHistoryData>({ url: url('history'), method: 'get', params: { id } }),
  };
}
