import { describe, expect, it } from 'vitest';
import type { AppRoute } from '@/types/menu';
import { activeMenuPath, breadcrumbTrail, visibleMenu } from './menu';

const r = (path: string, children?: AppRoute[], isHide = false): AppRoute =>
  ({ path, name: path, meta: { title: path, isHide }, children }) as AppRoute;

const tree = [
  r('/home'),
  r('/personal', undefined, true),
  r('/system', [
    r('/system/user'),
    r('/system/dict', [r('/system/dict/data')]),
    r('/system/x', [], true),
  ]),
];

describe('side menu', () => {
  it('drops hidden entries at every depth', () => {
    const menu = visibleMenu(tree);
    expect(menu.map((m) => m.path)).toEqual(['/home', '/system']);
    expect(menu[1].children?.map((m) => m.path)).toEqual(['/system/user', '/system/dict']);
  });

  it.each([
    ['/system/user', false, '/system/user'],
    ['/system/dict/data/sex', true, '/system/dict'],
    ['/order/edit', true, '/order/edit'],
    ['/system/dict/data/sex', false, '/system/dict/data/sex'],
  ])('highlights %s (hidden %s) as %s', (path, isHide, lit) => {
    expect(activeMenuPath(path, { isHide })).toBe(lit);
  });
});

describe('breadcrumb', () => {
  const paths = (trail: AppRoute[]) => trail.map((e) => e.path);
  it.each([
    ['/home', false, ['/home']],
    ['/system/dict/data', false, ['/home', '/system', '/system/dict', '/system/dict/data']],
    ['/system/nowhere', true, ['/system']],
    ['/nowhere', true, ['/home']],
  ])('on %s (not found %s) shows %o', (path, notFound, trail) => {
    expect(paths(breadcrumbTrail(tree, path, notFound))).toEqual(trail);
  });
});
