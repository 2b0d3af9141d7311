import type { OkglassOrder } from '@/api/order/okglass';
import { isEmptyValue, rulesPass as allPass, validateNumberField } from '../../shared/fieldChecks';
import type { DesignSpec } from './designs';
import { CHANGE_BOUNDS, STEP_BOUNDS, type FormKey } from './fields';

export type RangeFlags = Partial<Record<FormKey, boolean>>;

/** A fresh form of the design: texts empty, every number unset (absent from the body). */
export function freshForm(design: DesignSpec): OkglassOrder {
  return {
    shippingAddress: '',
    contactPerson: '',
    phone: '',
    customerName: '',
    eyeSide: '',
    lensType: '',
    notes: '',
    rejectReason: '',
    orderType: design.key,
    orderStatus: 'pending',
    ...design.extraReset,
  };
}

/** The overcorrection may be entered only while the reduction is −4.00 (or below). */
export function overcorrectionLocked(reduction: unknown): boolean {
  return !(typeof reduction === 'number' && reduction <= -4);
}

/**
 * A reduction above −4 (an emptied input counts as 0) empties a set overcorrection. It becomes
 * null, not absent, so an edited order clears the stored value instead of keeping it. Returns
 * whether it was emptied (an emptied field is no longer out of range).
 */
export function applyReductionChange(form: OkglassOrder): boolean {
  const reduction = isEmptyValue(form.reduction) ? 0 : Number(form.reduction);
  if (reduction <= -4 || isEmptyValue(form.overcorrection)) return false;
  form.overcorrection = null;
  return true;
}

/** Range check of one field as its value changes; returns the field's new flag. */
export function changeFlag(key: FormKey, value: unknown): boolean {
  const bounds = CHANGE_BOUNDS[key];
  return bounds ? !validateNumberField(value, bounds) : false;
}

/** Range check of a step, stopping at the first invalid field (later flags are left alone). */
export function stepRangeCheck(
  design: DesignSpec,
  step: number,
  form: OkglassOrder,
): { valid: boolean; flags: RangeFlags } {
  const flags: RangeFlags = {};
  for (const key of design.steps[step]?.rangeCheck ?? []) {
    const bounds = STEP_BOUNDS[key];
    const valid = bounds ? validateNumberField(form[key], bounds) : true;
    flags[key] = !valid;
    if (!valid) return { valid: false, flags };
  }
  return { valid: true, flags };
}

export function ruleFieldsOfStep(design: DesignSpec, step: number): FormKey[] {
  const validate = design.steps[step]?.validate ?? [];
  return validate === 'all' ? (Object.keys(design.rules) as FormKey[]) : validate;
}

export function rulesPass(design: DesignSpec, keys: FormKey[], form: OkglassOrder): boolean {
  return allPass(design.rules, keys, form);
}

export type NextOutcome =
  { advance: true; flags: RangeFlags } | { advance: false; message: string; flags: RangeFlags };

/** What "下一步" does on a step: rules first, then the range check. */
export function nextStepOutcome(design: DesignSpec, step: number, form: OkglassOrder): NextOutcome {
  const spec = design.steps[step];
  if (!rulesPass(design, ruleFieldsOfStep(design, step), form) && !spec?.advanceRegardless) {
    return { advance: false, message: '请填写完整必填信息', flags: {} };
  }
  const range = stepRangeCheck(design, step, form);
  if (!range.valid) {
    return { advance: false, message: '请检查输入值是否在有效范围内', flags: range.flags };
  }
  return { advance: true, flags: range.flags };
}

/** Layer 3: the required values are all present. */
export function isComplete(design: DesignSpec, form: OkglassOrder): boolean {
  return design.complete.every((k) => !isEmptyValue(form[k]));
}
