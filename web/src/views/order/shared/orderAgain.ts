// 再次下单: a new order of the same kind started from an earlier one. The kind's form opens as
// for a new order (a fresh number from preadd) with the earlier order's patient, contact,
// address and eye parameters; nothing is saved until the user saves, and the add names the
// earlier order in `fromId`. A value today's checks refuse is not carried over: the field is
// left empty and shows the message its check gives, so nothing is sent that was not seen.
import { isEmptyValue } from './fieldChecks';

export const ORDER_AGAIN_TEXT = '再次下单';

/** The add permission of each kind: who may order again. */
export const ORDER_AGAIN_PERMISSIONS = {
  okglass: 'api/v1/order/okglass/add',
  custom: 'api/v1/order/custom/add',
  tiantong: 'api/v1/order/tiantong/add',
} as const;

/** The history permission of each kind: who sees an order's timeline. */
export const HISTORY_PERMISSIONS = {
  okglass: 'api/v1/order/okglass/history',
  custom: 'api/v1/order/custom/history',
  tiantong: 'api/v1/order/tiantong/history',
} as const;

export interface CarriedOver<K extends string> {
  /** The values carried over, by field; a refused or empty one is absent. */
  values: Partial<Record<K, unknown>>;
  /** The message of each field whose earlier value today's checks refuse. */
  faults: Partial<Record<K, string>>;
}

/**
 * The earlier order's values of `keys`, each passed through `fault` (today's check of that
 * field: its message, or nothing when the value passes). Empty values are not carried.
 */
export function carryOver<K extends string>(
  earlier: object,
  keys: readonly K[],
  fault: (key: K, value: unknown) => string | undefined,
): CarriedOver<K> {
  const from = earlier as Partial<Record<K, unknown>>;
  const result: CarriedOver<K> = { values: {}, faults: {} };
  for (const key of keys) {
    const value = from[key];
    if (isEmptyValue(value)) continue;
    const message = fault(key, value);
    if (message) result.faults[key] = message;
    else result.values[key] = value;
  }
  return result;
}
