import { describe, expect, it } from 'vitest';
import { fitColumns } from './columnFit';

const columns = [
  { key: 'number', width: 180 },
  { key: 'status', width: 120, least: 100 },
  { key: 'phone', width: 130 },
  { key: 'eye', width: 80, least: 60 },
];

describe('fitColumns', () => {
  it.each([
    [
      'every column at its width when all fit',
      510,
      { number: 180, status: 120, phone: 130, eye: 80 },
    ],
    // 510 at their widths does not fit 509: all are drawn at their least widths instead.
    [
      'one pixel short draws the least widths',
      509,
      { number: 180, status: 100, phone: 130, eye: 60 },
    ],
    ['the least widths with the last left out', 420, { number: 180, status: 100, phone: 130 }],
    // 60 px would still be free after the status, but the phone column before it does not fit.
    ['a later narrow column never jumps one left out', 350, { number: 180, status: 100 }],
    ['none when the first does not fit', 179, {}],
  ])('%s', (_, available, expected) => {
    expect(Object.fromEntries(fitColumns(columns, available))).toEqual(expected);
  });
});
