import { describe, expect, it } from 'vitest';
import { axisDetail, signedDetail, textOr } from './detail';

describe('detail values', () => {
  it.each([
    [signedDetail, -1.5, '-1.50'],
    [signedDetail, 0, '+0.00'],
    [signedDetail, 2, '+2.00'],
    [signedDetail, null, '-'],
    [signedDetail, undefined, '-'],
    [axisDetail, 0, '-'],
    [axisDetail, null, '-'],
    [axisDetail, 90, '90'],
    [(v: unknown) => textOr(v, '无'), '', '无'],
    [(v: unknown) => textOr(v, '-'), '1△BU', '1△BU'],
  ])('%o(%j) → %s', (format, value, text) => {
    expect(format(value)).toBe(text);
  });
});
