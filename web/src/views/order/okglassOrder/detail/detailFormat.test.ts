import { describe, expect, it } from 'vitest';
import type { OkglassOrder } from '@/api/order/okglass';
import {
  BASIC_ITEMS,
  itemText,
  lensTypeTag,
  OTHER_ITEMS,
  PRESCRIPTION_ITEMS,
} from './detailFormat';

const find = (items: typeof BASIC_ITEMS, key: string) => items.find((i) => i.key === key)!;

describe('detail values', () => {
  it.each<[string, OkglassOrder, string]>([
    ['axis', { axis: 0 }, '0.00'],
    ['axis', {}, '-'],
    ['axis', { axis: 90 }, '90.00'],
    ['sphere', { sphere: null }, '-'],
    ['sphere', { sphere: -2.5 }, '-2.50'],
  ])('%s of %j shows %s', (key, order, text) => {
    expect(itemText(order, find(PRESCRIPTION_ITEMS, key))).toBe(text);
  });

  it.each<[string, OkglassOrder, string]>([
    ['age', { age: 0 }, '-'],
    ['age', { age: 9 }, '9'],
    ['eyeSide', { eyeSide: 'L' }, '左眼'],
    ['eyeSide', { eyeSide: 'X' }, '-'],
    ['phone', { phone: '' }, '-'],
  ])('%s of %j shows %s', (key, order, text) => {
    expect(itemText(order, find(BASIC_ITEMS, key))).toBe(text);
  });

  it('shows "无备注" without notes and nothing without an AFD level', () => {
    expect(itemText({}, find(OTHER_ITEMS, 'notes'))).toBe('无备注');
    expect(itemText({}, find(OTHER_ITEMS, 'afdInfo'))).toBe('');
  });

  it('draws only "高定片" in the default tag colour', () => {
    expect(lensTypeTag('高定片')).toBeUndefined();
    expect(lensTypeTag('高定环曲片')).toBe('success');
  });
});
