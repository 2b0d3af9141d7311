import { describe, expect, it } from 'vitest';
import { greetingByHour } from './greeting';

const at = (h: number, m = 0) => new Date(2026, 11, 13, h, m);

describe('greetingByHour', () => {
  it.each([
    [0, 0, '凌晨好'],
    [5, 59, '凌晨好'],
    [6, 0, '早上好'],
    [8, 59, '早上好'],
    [9, 0, '上午好'],
    [11, 59, '上午好'],
    [12, 30, '中午好'],
    [13, 30, '中午好'],
    [14, 0, '下午好'],
    [16, 59, '下午好'],
    [17, 0, '傍晚好'],
    [18, 59, '傍晚好'],
    [19, 0, '晚上好'],
    [21, 59, '晚上好'],
    [22, 0, '夜里好'],
    [23, 59, '夜里好'],
  ])('%i:%i → %s', (h, m, expected) => {
    expect(greetingByHour(at(h, m))).toBe(expected);
  });
});
