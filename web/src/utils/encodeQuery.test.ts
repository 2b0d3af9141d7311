import { describe, expect, it } from 'vitest';
import { encodeQuery } from './encodeQuery';

describe('encodeQuery', () => {
  it.each([
    [
      'list paging with an empty filter',
      { pageNum: 2, pageSize: 10, customerName: '' },
      'pageNum=2&pageSize=10&customerName=',
    ],
    ['keys keep their order', { b: 1, a: 2 }, 'b=1&a=2'],
    [
      'date range as one bracketed pair per element',
      { dateRange: ['2026-01-01', '2026-01-31'] },
      'dateRange%5B%5D=2026-01-01&dateRange%5B%5D=2026-01-31',
    ],
    ['empty array gives no pair', { ids: [], x: 1 }, 'x=1'],
    ['nested objects are dotted', { a: { b: 1, c: { d: 'x' } } }, 'a.b=1&a.c.d=x'],
    ['array inside a nested object', { a: { b: [1, 2] } }, 'a.b%5B%5D=1&a.b%5B%5D=2'],
    ['null gives an empty value', { a: null, b: 1 }, 'a=&b=1'],
    ['undefined is left out', { a: undefined, b: 1 }, 'b=1'],
    ['booleans as words', { t: true, f: false }, 't=true&f=false'],
    ['zero is kept', { n: 0 }, 'n=0'],
    ['space is %20, not +', { q: 'a b' }, 'q=a%20b'],
    ['unreserved characters stay', { q: 'A-z_0.9~' }, 'q=A-z_0.9~'],
    ['sub-delimiters are escaped', { q: "!'()*&=+/?#" }, 'q=%21%27%28%29%2A%26%3D%2B%2F%3F%23'],
    ['UTF-8 with upper-case hex', { name: '岚溪' }, 'name=%E5%B2%9A%E6%BA%AA'],
    ['keys are encoded too', { 'a b': 1 }, 'a%20b=1'],
    ['time text with colon and space', { t: '2026-12-13 08:00:00' }, 't=2026-12-13%2008%3A00%3A00'],
  ])('%s', (_name, params, expected) => {
    expect(encodeQuery(params)).toBe(expected);
  });

  it('gives an empty text for no parameters', () => {
    expect(encodeQuery(undefined)).toBe('');
    expect(encodeQuery({})).toBe('');
  });
});
