import { describe, expect, it } from 'vitest';
import { collectIcons, filterIcons, NO_ICONS, setOf, type SheetLike } from './icons';

const sheet = (href: string | null, selectors: string[]): SheetLike => ({
  href,
  cssRules: selectors.map((selectorText) => ({ selectorText })),
});

const SHEETS = [
  sheet('http://127.0.0.1/iconfont/iconfont.css', [
    '@font-face',
    '.iconfont',
    '.icon-shouye::before',
    '.icon-diannao::before',
  ]),
  sheet('http://127.0.0.1/font-awesome/css/font-awesome.min.css', [
    '.fa',
    '.fa-glass::before',
    '.fa-remove::before, .fa-close::before',
    '.fa-lg',
    '.fa-user::before',
  ]),
  sheet(null, ['.icon-inline::before']),
];

describe('icon sets', () => {
  it('our icon font: the .icon- rules of its sheet, as "iconfont" classes', async () => {
    expect(await collectIcons('ali', SHEETS)).toEqual([
      'iconfont icon-shouye',
      'iconfont icon-diannao',
    ]);
  });

  it('Font Awesome: single ::before rules of .fa-, as "fa" classes, reversed', async () => {
    expect(await collectIcons('awe', SHEETS)).toEqual(['fa fa-user', 'fa fa-glass']);
  });

  it('the toolkit icons, named ele-', async () => {
    const names = await collectIcons('ele', []);
    expect(names).toContain('ele-Pointer');
    expect(names.every((n) => n.startsWith('ele-'))).toBe(true);
  });

  it('a missing sheet yields no names and rejects', async () => {
    await expect(collectIcons('awe', [SHEETS[0]])).rejects.toThrow(NO_ICONS);
  });

  it.each([
    ['iconfont icon-shouye', 'ali'],
    ['ele-Menu', 'ele'],
    ['fa fa-user', 'awe'],
    ['', 'ali'],
  ])('the set of "%s" is %s', (name, set) => expect(setOf(name)).toBe(set));
});

describe('icon search', () => {
  const names = ['ele-Search', 'ele-Menu', 'iconfont icon-shouye', 'fa fa-user'];
  it.each([
    { search: '', expected: names },
    { search: '  MENU ', expected: ['ele-Menu'] },
    { search: 'ele-s', expected: ['ele-Search'] },
    { search: 'nothing', expected: [] },
  ])('"$search" keeps $expected', ({ search, expected }) => {
    expect(filterIcons(names, search)).toEqual(expected);
  });
});
