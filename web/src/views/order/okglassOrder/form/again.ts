import type { OkglassOrder } from '@/api/order/okglass';
import { ruleError, validateNumberField } from '../../shared/fieldChecks';
import { carryOver, type CarriedOver } from '../../shared/orderAgain';
import type { DesignSpec } from './designs';
import { CHANGE_BOUNDS, FIELDS, type FormKey } from './fields';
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

/**
 * The values a new order of the design takes from an earlier order, with the messages of
 * the values it does not take. An overcorrection is kept only while the carried reduction
 * allows one.
 */
export function orderAgainValues(design: DesignSpec, earlier: OkglassOrder): CarriedOver<FormKey> {
  const carried = carryOver(earlier, againFields(design), (key, value) =>
    fault(design, key, value),
  );
  if (
    carried.values.overcorrection !== undefined &&
    overcorrectionLocked(carried.values.reduction)
  ) {
    delete carried.values.overcorrection;
    carried.faults.overcorrection = OVERCORRECTION_LOCKED;
  }
  return carried;
}
