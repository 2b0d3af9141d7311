export const REJECT_REASON_MAX = 200;

/** The reject prompt's check: true when OK may close the box, else the refusal text. */
export function checkRejectReason(text: string | null | undefined): true | string {
  const value = text ?? '';
  if (value.trim() === '') return '驳回原因不能为空';
  if (Array.from(value).length > REJECT_REASON_MAX) return '驳回原因不能超过200个字符';
  return true;
}
