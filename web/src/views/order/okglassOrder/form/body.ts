import type { OkglassOrder } from '@/api/order/okglass';
import { isEmptyValue } from '../../shared/fieldChecks';
import type { DesignSpec } from './designs';

export function deriveLensType(design: DesignSpec, toricAmount: unknown): string {
  return isEmptyValue(toricAmount) ? design.lensTypes.plain : design.lensTypes.toric;
}

/** A new order's number: the base number, then 0 for the right eye and 1 for the left. */
export function orderNumber(base: string, eyeSide: string | undefined): string {
  return base + (eyeSide === 'R' ? '0' : '1');
}

/**
 * The body sent on submit. Adding sends the form with its derived number and no `id`; editing
 * sends the order as delivered with the form's changes, keeping its number and status.
 * Numbers never given are undefined and so absent from the JSON; cleared ones are null.
 */
export function buildOrderBody(
  design: DesignSpec,
  form: OkglassOrder,
  mode: 'add' | 'edit',
  baseNumber: string,
): OkglassOrder {
  const body: OkglassOrder = { ...form, lensType: deriveLensType(design, form.toricAmount) };
  // The form's files travel by their ids; editing, they were attached one by one already.
  delete body.attachments;
  if (mode === 'add') {
    delete body.id;
    body.orderId = orderNumber(baseNumber, form.eyeSide);
    if (form.attachments?.length) body.attachmentIds = form.attachments.map((a) => a.id);
  }
  return body;
}
