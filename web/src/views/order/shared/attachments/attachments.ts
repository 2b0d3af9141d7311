// What the order forms and details show of attachments, and the checks made before a file is
// sent (the server decides the type from the bytes and checks everything again).
import type { OrderAttachment } from '@/api/order/attachments';

/** The kinds of the dictionary `order_attachment_kind`, in its order. */
export const ATTACHMENT_KINDS = [
  { value: 'topography', label: '地形图' },
  { value: 'refraction', label: '验光单' },
  { value: 'other', label: '其他' },
] as const;

export const MAX_ATTACHMENTS = 8;
export const MAX_ATTACHMENT_BYTES = 10 * 1024 * 1024;
/** What the file picker offers; anything else is refused by the server anyway. */
export const ATTACHMENT_ACCEPT = '.png,.jpg,.jpeg,.pdf,image/png,image/jpeg,application/pdf';

export function attachmentKindLabel(value: string): string {
  return ATTACHMENT_KINDS.find((k) => k.value === value)?.label ?? value;
}

export function isImageAttachment(attachment: Pick<OrderAttachment, 'type'>): boolean {
  return attachment.type === 'image/png' || attachment.type === 'image/jpeg';
}

/** "856 KB", "3.4 MB": sizes as the lists show them. */
export function attachmentSizeText(bytes: number): string {
  if (bytes < 1024 * 1024) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** Why `file` cannot be added beside `held` attachments, or null when it may be sent. */
export function refuseChosenFile(
  file: { name: string; size: number },
  held: number,
): string | null {
  if (held >= MAX_ATTACHMENTS) return `每个订单最多 ${MAX_ATTACHMENTS} 个附件`;
  if (file.size === 0) return '文件是空的';
  if (file.size > MAX_ATTACHMENT_BYTES) return '文件大小不能超过10MB';
  if (!/\.(png|jpe?g|pdf)$/i.test(file.name)) return '只能上传 PNG、JPEG 或 PDF 文件';
  return null;
}

/** The map printed on a page of its own: the first image of kind 地形图. */
export function firstTopography(list: readonly OrderAttachment[]): OrderAttachment | undefined {
  return list.find((a) => a.kind === 'topography' && isImageAttachment(a));
}
