/**
 * Signed dioptre values as the custom lens pieces show them: always a sign, a fixed number of
 * decimals. A value that rounds to zero is "+0.00", never "-0.00".
 */
export function signedText(value: number, decimals = 2): string {
  const digits = Math.abs(value).toFixed(decimals);
  return (value < 0 && Number(digits) !== 0 ? '-' : '+') + digits;
}

/** A delivered value as a number: texts are read as decimals; empty or unreadable → null. */
export function readNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string' || value.trim() === '') return null;
  const n = Number(value.trim());
  return Number.isFinite(n) ? n : null;
}

/** A delivered value signed with two decimals, or the empty text when there is none. */
export function signedCell(value: unknown): string {
  const n = readNumber(value);
  return n === null ? '' : signedText(n);
}

export function clamp(value: number, min: number, max: number): number {
  return Math.min(Math.max(value, min), max);
}

export function roundTo(value: number, decimals: number): number {
  const factor = 10 ** decimals;
  return Math.round(value * factor) / factor;
}

/**
 * What typed text means: an empty field stays empty (null); otherwise every character other
 * than digits, "." and "-" is dropped, the leading decimal number is taken (nothing readable →
 * 0), then limited and rounded.
 */
export function parseSignedInput(
  text: string,
  min: number,
  max: number,
  decimals: number,
): number | null {
  if (text.trim() === '') return null;
  const n = Number.parseFloat(text.replace(/[^\d.-]/g, ''));
  return roundTo(clamp(Number.isNaN(n) ? 0 : n, min, max), decimals);
}
