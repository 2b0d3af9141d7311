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
    /** Every event of one order, oldest first. */
    history: (id: number) =>
      apiClient<OrderHistoryData>({ url: url('history'), method: 'get', params: { id } }),
  };
}
