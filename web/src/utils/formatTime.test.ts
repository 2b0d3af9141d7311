import { describe, expect, it } from 'vitest';
import { formatDate, weekOfYear } from './formatTime';

// 2026-12-13 is a Sunday.
const sunday = new Date(2026, 11, 13, 8, 5, 9);

describe('formatDate', () => {
  it.each([
    ['YYYY-mm-dd HH:MM:SS', '2026-12-13 08:05:09'],
    ['Y-m-d H:M:S', '2026-12-13 8:5:9'],
    ['HH:MM', '08:05'],
    ['mm月dd日，WWW', '12月13日，星期日'],
    ['WW', '周日'],
    ['W', '日'],
    ['QQQQ', '第四季度'],
    ['Q', '四'],
    ['q', '4'],
    ['ZZZ', '第49周'],
    ['Z', '49'],
    ['YY', '2026'],
    ['SSS', '009'],
  ])('%s', (format, expected) => {
    expect(formatDate(sunday, format)).toBe(expected);
  });

  it('replaces only the first run of a letter', () => {
    expect(formatDate(sunday, 'YYYY YYYY')).toBe('2026 YYYY');
  });

  it('gives the weekday characters Monday to Saturday', () => {
    const days = [7, 8, 9, 10, 11, 12].map((d) => formatDate(new Date(2026, 11, d), 'W'));
    expect(days).toEqual(['一', '二', '三', '四', '五', '六']);
  });
});

describe('weekOfYear', () => {
  it.each([
    // A Sunday counts with the Saturday before it; Monday starts the next week.
    ['Sunday 2026-12-13', new Date(2026, 11, 13), 49],
    ['Saturday 2026-12-12', new Date(2026, 11, 12), 49],
    ['Monday 2026-12-14', new Date(2026, 11, 14), 50],
    // 2026: 1 January is a Thursday, first Sunday 4 January, counting from 5 January.
    ['Thursday 2026-01-01 (Saturday before the count starts)', new Date(2026, 0, 1), 0],
    ['Saturday 2026-01-10', new Date(2026, 0, 10), 1],
    ['Sunday 2026-01-11', new Date(2026, 0, 11), 1],
    // 2023 starts on a Sunday: counting from 2 January.
    ['Saturday 2023-01-07', new Date(2023, 0, 7), 1],
    ['Saturday 2023-01-14', new Date(2023, 0, 14), 2],
    // The Saturday of 2026-12-28's week lies in 2027, so the week counts in 2027.
    ['Monday 2026-12-28', new Date(2026, 11, 28), 0],
  ])('%s', (_name, date, expected) => {
    expect(weekOfYear(date)).toBe(expected);
  });
});
