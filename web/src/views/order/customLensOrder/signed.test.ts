import { describe, expect, it } from 'vitest';
import { parseSignedInput, signedCell, signedText } from './signed';

// The bounds of the dialog's signed fields.
const SPHERE = [-22, 25] as const;
const CYLINDER = [-6, 6] as const;
const ADD = [0.5, 3.5] as const;

describe('signed input reading', () => {
  it.each([
    ['abc', SPHERE, 0, '+0.00'],
    ['-30', SPHERE, -22, '-22.00'],
    ['30', SPHERE, 25, '+25.00'],
    ['+1.333', SPHERE, 1.33, '+1.33'],
    ['0', SPHERE, 0, '+0.00'],
    ['-0.25', SPHERE, -0.25, '-0.25'],
    ['1.5', SPHERE, 1.5, '+1.50'],
    ['度数-2.75D', SPHERE, -2.75, '-2.75'],
    ['1.2.3', SPHERE, 1.2, '+1.20'],
    ['-7', CYLINDER, -6, '-6.00'],
    ['abc', ADD, 0.5, '+0.50'],
    ['4', ADD, 3.5, '+3.50'],
  ])('%j within %j reads as %d, shown %s', (text, [min, max], value, shown) => {
    const read = parseSignedInput(text, min, max, 2);
    expect(read).toBe(value);
    expect(signedText(read ?? NaN)).toBe(shown);
  });

  it.each([[''], ['   '], ['\t']])('an empty field %j stays empty', (text) => {
    expect(parseSignedInput(text, ...ADD, 2)).toBeNull();
  });
});

describe('signed cells', () => {
  it.each([
    [0, '+0.00'],
    [-0.25, '-0.25'],
    [1.25, '+1.25'],
    ['-2.5', '-2.50'],
    [' 3 ', '+3.00'],
    [null, ''],
    [undefined, ''],
    ['', ''],
    ['abc', ''],
  ])('%j → %j', (value, text) => {
    expect(signedCell(value)).toBe(text);
  });
});
