// Files attached to orders (topography maps, prescriptions): the same three operations for every
// order kind, under /api/v1/order/<kind>/attachment.
import { apiClient, apiFile, type ApiEnvelope } from '@/utils/request';

export type OrderKindPath = 'okglass' | 'custom' | 'tiantong';

/** One attachment as the server describes it; `type` is the type it found in the bytes. */
export interface OrderAttachment {
  id: number;
  name: string;
  type: string;
  size: number;
  /** A value of the dictionary `order_attachment_kind`. */
  kind: string;
  note: string;
}

export interface AttachmentUpload {
  file: File;
  kind: string;
  note?: string;
  /** The order's number; absent for a file chosen in a draft (kept by the server for a day). */
  orderId?: string;
}

const pathOf = (kind: OrderKindPath) => `/api/v1/order/${kind}/attachment`;

export async function uploadAttachment(
  kind: OrderKindPath,
  upload: AttachmentUpload,
): Promise<ApiEnvelope<OrderAttachment>> {
  const form = new FormData();
  form.append('file', upload.file, upload.file.name);
  form.append('kind', upload.kind);
  form.append('note', upload.note ?? '');
  if (upload.orderId) form.append('orderId', upload.orderId);
  return apiClient<OrderAttachment>({ url: pathOf(kind), method: 'post', data: form });
}

/** The attachments of one order, in the order they were added. */
export function orderAttachments(kind: OrderKindPath, orderId: string) {
  return apiClient<{ list?: OrderAttachment[]; total?: number }>({
    url: pathOf(kind),
    method: 'get',
    params: { orderId },
  });
}

export function removeAttachment(kind: OrderKindPath, id: number) {
  return apiClient({ url: pathOf(kind), method: 'delete', params: { id } });
}

/** The file's bytes; a refusal has been shown. */
export function attachmentBytes(kind: OrderKindPath, id: number): Promise<Blob> {
  return apiFile({ url: pathOf(kind), method: 'get', params: { id } });
}
