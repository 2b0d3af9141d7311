// Files attached to orders (topography maps, prescriptions). The operations, under
// /api/v1/order/<kind>/attachment, are part of every kind's `orderOperations`.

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
