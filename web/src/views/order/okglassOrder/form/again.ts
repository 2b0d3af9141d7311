import type { OkglassOrder } from '@/api/order/okglass';
import { ruleError, validateNumberField } from '../../shared/fieldChecks';
import { carryOver, type CarriedOver } from '../../shared/orderAgain';
import type { DesignSpec } from './designs';
import type { EyeSide } from '../../shared/eyeCopy';
import {
  ADJUSTMENT_FIELDS,
  CHANGE_BOUNDS,
  FIELDS,
  LENS_FIELDS,
  PRESCRIPTION_FIELDS,
  type FormKey,
} from './fields';
import { overcorrectionLocked } from './flow';

/** The message of a value the range check refuses; the field shows nothing else for it. */
export const OUT_OF_RANGE = '请检查输入值是否在有效范围内';

/** The overcorrection's placeholder while the reduction locks it. */
export const OVERCORRECTION_LOCKED = '降幅=-4.00时方可填写';

/** What an order again takes over: every field the design's steps enter, but the notes. */
export function againFields(design: DesignSpec): FormKey[] {
  return design.steps.flatMap((s) => s.fields).filter((k) => k !== 'notes');
}

/** Today's checks of one field of the design: its rule, its options, its range. */
function fault(design: DesignSpec, key: FormKey, value: unknown): string | undefined {
  const rule = design.rules[key];
  const ruleMessage = rule && ruleError(rule, value);
  if (ruleMessage) return ruleMessage;
  const spec = FIELDS[key];
  if (spec?.control === 'select' && !spec.options.some((o) => o.value === value)) {
    return rule?.required ?? spec.placeholder;
  }
  const bounds = CHANGE_BOUNDS[key];
  if (design.flagged.includes(key) && bounds && !validateNumberField(value, bounds)) {
    return OUT_OF_RANGE;
  }
  return undefined;
}

/** The fields' values of an order that pass today's checks, with the messages of the others. */
function carryChecked(design: DesignSpec, order: OkglassOrder, keys: FormKey[]) {
  const carried = carryOver(order, keys, (key, value) => fault(design, key, value));
  // An overcorrection only while the carried reduction allows one.
  if (
    carried.values.overcorrection !== undefined &&
    overcorrectionLocked(carried.values.reduction)
  ) {
    delete carried.values.overcorrection;
    carried.faults.overcorrection = OVERCORRECTION_LOCKED;
  }
  return carried;
}

/**
 * The values a new order of the design takes from an earlier order, with the messages of
 * the values it does not take.
 */
export function orderAgainValues(design: DesignSpec, earlier: OkglassOrder): CarriedOver<FormKey> {
  return carryChecked(design, earlier, againFields(design));
}

const EYE_PARAMETERS = new Set<FormKey>([
  ...PRESCRIPTION_FIELDS,
  'fk3Mm',
  ...LENS_FIELDS,
  ...ADJUSTMENT_FIELDS,
]);

/** The eye's parameters the design enters: its prescription, lens and adjustment fields. */
export function eyeParameterFields(design: DesignSpec): FormKey[] {
  return againFields(design).filter((k) => EYE_PARAMETERS.has(k));
}

/** The eye's parameters of an order for another of the design's forms, checked as today. */
export function eyeParametersFrom(design: DesignSpec, order: OkglassOrder): CarriedOver<FormKey> {
  return carryChecked(design, order, eyeParameterFields(design));
}

const EYE_KEYS: Record<EyeSide, 'R' | 'L'> = { right: 'R', left: 'L' };

/**
 * The customer's order of the other eye a form copies from: same design, name and phone, the
 * given eye, not the order being edited nor a deleted one; the newest of them.
 */
export function otherEyeOrder(
  rows: readonly OkglassOrder[],
  form: OkglassOrder,
  design: DesignSpec,
  from: EyeSide,
): OkglassOrder | undefined {
  return rows
    .filter(
      (r) =>
        r.orderType === design.key &&
        r.customerName === form.customerName &&
        r.phone === form.phone &&
        r.eyeSide === EYE_KEYS[from] &&
        r.id !== form.id &&
        r.orderStatus !== 'deleted',
    )
    .sort((a, b) => ((a.createTime ?? '') < (b.createTime ?? '') ? 1 : -1))[0];
}
