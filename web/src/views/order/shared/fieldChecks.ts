import type { FormItemRule } from 'element-plus';

/**
 * Value checks of the stepped order forms. Field rules (shown under the field) and range
 * checks (red border) are deliberately separate: together they narrow e.g. the OK-lens
 * reduction to −4.00…−0.25 in quarter steps while each shows its own kind of feedback.
 */

export function isEmptyValue(v: unknown): boolean {
  return v === undefined || v === null || v === '';
}

/** A check returns its failure message, or nothing when the value passes. */
export type Check = (value: unknown) => string | undefined;

export interface FieldRule {
  /** Message for an unset, null or empty value; without it an empty value passes. */
  required?: string;
  checks?: Check[];
}

export const isNumber =
  (message: string): Check =>
  (v) =>
    typeof v === 'number' && !Number.isNaN(v) ? undefined : message;

export const between =
  (min: number, max: number, message: string): Check =>
  (v) =>
    Number(v) >= min && Number(v) <= max ? undefined : message;

/** Quarter steps, judged on hundredths so binary fractions do not trip it. */
export const quarterStep =
  (message: string): Check =>
  (v) =>
    Math.round(Number(v) * 100) % 25 === 0 ? undefined : message;

/** Length in characters (not UTF-16 units) within the bounds. */
export const lengthBetween =
  (min: number, max: number, message: string): Check =>
  (v) => {
    const n = Array.from(String(v)).length;
    return n >= min && n <= max ? undefined : message;
  };

export const matches =
  (pattern: RegExp, message: string): Check =>
  (v) =>
    pattern.test(String(v)) ? undefined : message;

export function ruleError(rule: FieldRule, value: unknown): string | undefined {
  if (isEmptyValue(value)) return rule.required;
  for (const check of rule.checks ?? []) {
    const message = check(value);
    if (message) return message;
  }
  return undefined;
}

/** Every rule passes for the given fields of the form. */
export function rulesPass(
  rules: Partial<Record<string, FieldRule>>,
  keys: readonly string[],
  form: Record<string, unknown>,
): boolean {
  return keys.every((k) => {
    const rule = rules[k];
    return !rule || ruleError(rule, form[k]) === undefined;
  });
}

/**
 * The form's rules for the toolkit's form, so messages show under the fields. Each rule runs
 * on leaving its field, or on change for the fields `trigger` names so.
 */
export function elementRules(
  rules: Partial<Record<string, FieldRule>>,
  trigger: (key: string) => 'blur' | 'change' = () => 'blur',
): Record<string, FormItemRule[]> {
  return Object.fromEntries(
    Object.entries(rules).map(([key, rule]) => [
      key,
      [
        {
          required: !!rule?.required,
          trigger: trigger(key),
          validator: (_r: unknown, value: unknown, done: (e?: Error) => void) => {
            const message = rule && ruleError(rule, value);
            done(message ? new Error(message) : undefined);
          },
        },
      ],
    ]),
  );
}

export interface Bounds {
  min?: number;
  max?: number;
  step?: number;
}

/** Range check of one number field; an empty value is valid. */
export function validateNumberField(value: unknown, bounds: Bounds): boolean {
  if (isEmptyValue(value)) return true;
  const n = Number(value);
  if (bounds.min !== undefined && n < bounds.min) return false;
  if (bounds.max !== undefined && n > bounds.max) return false;
  if (bounds.step !== undefined && n !== 0) {
    const r = Math.abs(n) % bounds.step;
    if (r > 0.001 && bounds.step - r > 0.001) return false;
  }
  return true;
}
