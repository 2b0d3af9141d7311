// The operations every order kind offers, from one definition: the kind names the path
// (/api/v1/order/<kind>/<verb>), the verbs and methods are the same for all three.
import { apiClient, apiFile, type ApiEnvelope } from '@/utils/request';
import type { AttachmentUpload, OrderAttachment } from './attachments';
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
    /** Uploads one file: attached to the order named, else kept for a new order's `attachmentIds`. */
    uploadAttachment: (upload: AttachmentUpload): Promise<ApiEnvelope<OrderAttachment>> => {
      const form = new FormData();
      form.append('file', upload.file, upload.file.name);
      form.append('kind', upload.kind);
      form.append('note', upload.note ?? '');
      if (upload.orderId) form.append('orderId', upload.orderId);
      return apiClient<OrderAttachment>({ url: url('attachment'), method: 'post', data: form });
    },
    /** The attachments of one order, in the order they were added. */
    attachments: (orderId: string) =>
      apiClient<{ list?: OrderAttachment[]; total?: number }>({
        url: url('attachment'),
        method: 'get',
        params: { orderId },
      }),
    removeAttachment: (id: number) =>
      apiClient({ url: url('attachment'), method: 'delete', params: { id } }),
    /** The file's bytes; a refusal has been shown. */
    attachmentBytes: (id: number): Promise<Blob> =>
      apiFile({ url: url('attachment'), method: 'get', params: { id } }),
  };
}
