import { readNumber, signedText } from './signed';

const isEmpty = (v: unknown) => v === null || v === undefined || v === '';

/** Signed display of the detail: "-" when there is no value. */
export function signedDetail(value: unknown): string {
  const n = isEmpty(value) ? null : readNumber(value);
  return n === null ? '-' : signedText(n);
}

/** An axis of 0 means none was given. */
export function axisDetail(value: unknown): string {
  return isEmpty(value) || value === 0 || value === '0' ? '-' : String(value);
}

export function textOr(value: unknown, fallback: string): string {
  return isEmpty(value) ? fallback : String(value);
}
