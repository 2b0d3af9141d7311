import { describe, expect, it } from 'vitest';
import {
  AC_OPTIONS,
  DIAMETER_OPTIONS,
  isEnhancedSeries,
  isNormalSeries,
  isOptimizedSeries,
  isToricType,
  LENS_TYPE_EXPORT_NAMES,
  OZD_OPTIONS,
  REDUCTION_OPTIONS,
  TIANTONG_LENS_TYPES,
  TORIC_OPTIONS,
} from './standardParams';

describe('partner standard parameters', () => {
  it.each([
    ['AC', AC_OPTIONS, '39.00', '46.00', 29],
    ['diameter', DIAMETER_OPTIONS, '9.6', '11.8', 23],
    ['OZD', OZD_OPTIONS, '5.2', '7.0', 19],
    ['toric', TORIC_OPTIONS, '0.25', '3.00', 12],
  ])('%s runs from %s to %s in %i entries', (_name, list, first, last, count) => {
    expect([list[0], list.at(-1), list.length]).toEqual([first, last, count]);
  });

  it('offers 15 numeric reductions, then the eight "B" entries', () => {
    expect(REDUCTION_OPTIONS).toHaveLength(23);
    expect(REDUCTION_OPTIONS.slice(0, 2)).toEqual(['-4.00', '-3.75']);
    expect(REDUCTION_OPTIONS[14]).toBe('-0.50');
    expect(REDUCTION_OPTIONS.slice(15)).toEqual([
      'B0.25',
      'B0.50',
      'B0.75',
      'B1.00',
      'B1.25',
      'B1.50',
      'B1.75',
      'B2.00',
    ]);
  });

  it('classifies the six types and nothing else', () => {
    expect(TIANTONG_LENS_TYPES.filter(isToricType)).toEqual([
      '普通环曲片',
      '优化环曲片',
      '增强离焦环曲片',
    ]);
    expect(
      TIANTONG_LENS_TYPES.map((t) => [
        isNormalSeries(t),
        isOptimizedSeries(t),
        isEnhancedSeries(t),
      ]),
    ).toEqual([
      [true, false, false],
      [true, false, false],
      [false, true, false],
      [false, true, false],
      [false, false, true],
      [false, false, true],
    ]);
    const stranger = '普通常规片 ';
    expect([
      isNormalSeries(stranger),
      isOptimizedSeries(stranger),
      isEnhancedSeries(stranger),
    ]).toEqual([false, false, false]);
    expect(LENS_TYPE_EXPORT_NAMES[stranger]).toBeUndefined();
  });
});
