import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { indexOfSeries } from './form/customForm';
import { getProductsByTab, products } from './products';

const byTitle = (title: string) => products.find((p) => p.title === title)!;
const pairs = (title: string) => {
  const p = byTitle(title);
  return p.productSeriesList.map((s) => [
    s,
    indexOfSeries(s, p.productSeriesList, p.refractiveIndexList),
  ]);
};

describe('custom lens catalogue', () => {
  it('holds 22 products, each with one index per series', () => {
    expect(products.map((p) => p.id)).toEqual(Array.from({ length: 22 }, (_v, i) => i + 1));
    for (const p of products)
      expect(p.refractiveIndexList).toHaveLength(p.productSeriesList.length);
  });

  it.each([
    ['focusStar', [1, 2, 3, 4, 5]],
    ['flatVision', [6, 7]],
    ['clearVision', Array.from({ length: 15 }, (_v, i) => i + 8)],
  ])('tab %s shows products %j', (tab, ids) => {
    expect(getProductsByTab(tab).map((p) => p.id)).toEqual(ids);
  });

  it.each([
    [
      '视清晰-非球面',
      [
        ['1.56', 1.55],
        ['1.60', 1.597],
        ['1.60 MR-8', 1.594],
        ['1.67 MR', 1.665],
        ['1.71', 1.701],
        ['1.74 MR', 1.737],
        ['1.74 MR双非', 1.737],
      ],
    ],
    ['视清晰-双面自由环曲面', [['1.67 MR', 1.665]]],
    [
      '控焦星-周边离焦',
      [
        ['1.56', 1.55],
        ['1.60', 1.6],
        ['1.67', 1.67],
      ],
    ],
    [
      '控焦星-雾视离焦双效',
      [
        ['1.56', 1.55],
        ['1.60', 1.594],
        ['1.67 MR', 1.665],
      ],
    ],
    [
      '视清晰-多效手机镜',
      [
        ['1.56 标准版', 1.55],
        ['1.60 MR-8 专业版', 1.594],
        ['1.67 MR 加强版', 1.665],
      ],
    ],
  ])('%s pairs each series with its own index', (title, expected) => {
    expect(pairs(title)).toEqual(expected);
  });

  // The server refuses a custom order whose product is not in its own copy of the titles.
  it('offers exactly the products the server takes', () => {
    const root = resolve(import.meta.dirname, '../../../../..');
    const server = readFileSync(
      resolve(root, 'server/src/order/custom/custom_catalogue.cpp'),
      'utf8',
    );
    const titles = [...server.matchAll(/"([^"]+)"sv/g)].map((m) => m[1]);
    expect(titles).toEqual(products.map((p) => p.title));
  });
});
