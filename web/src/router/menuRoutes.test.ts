import { describe, expect, it } from 'vitest';
import { flattenRoutes, prepareMenus } from './menuRoutes';
import type { MenuRecord } from '@/types/menu';

const menu = (
  path: string,
  meta: MenuRecord['meta'] = {},
  children?: MenuRecord[],
): MenuRecord => ({
  path,
  name: path.replace(/\W/g, '') || 'root',
  component: 'layout/routerView/parent',
  redirect: '/delivered',
  meta,
  children,
});

const views = { marker: 'view' };
const resolve = (c: string) => (c === 'layout/routerView/parent' ? (views as never) : undefined);

describe('prepareMenus', () => {
  it.each([
    ['first child visible', [menu('/a/1'), menu('/a/2')], '/a/1'],
    ['first child hidden', [menu('/a/1', { isHide: true }), menu('/a/2')], '/a/2'],
    ['hidden given as 1', [menu('/a/1', { isHide: 1 }), menu('/a/2')], '/a/2'],
    [
      'every child hidden keeps the delivered redirect',
      [menu('/a/1', { isHide: true })],
      '/delivered',
    ],
  ])('directory redirect: %s', (_name, children, expected) => {
    const [dir] = prepareMenus([menu('/a', {}, children)], resolve);
    expect(dir.redirect).toBe(expected);
  });

  it('resolves components and leaves unresolved entries an empty view', () => {
    const [known, unknown] = prepareMenus(
      [menu('/known'), { ...menu('/unknown'), component: 'system/nothing/index' }],
      resolve,
    );
    expect(known.component).toBe(views);
    expect(unknown.component).toBeDefined();
    expect(unknown.component).not.toBe(views);
  });
});

describe('flattenRoutes', () => {
  it('lists every record before its descendants, without children, marking dynamic paths', () => {
    const tree = prepareMenus(
      [
        menu('/system', {}, [
          menu('/system/user', { isKeepAlive: true }),
          menu('/system/dict', {}, [menu('/system/dict/data/:dictType', { isKeepAlive: 1 })]),
        ]),
        menu('/order', { isKeepAlive: false }),
      ],
      resolve,
    );
    const { routes, keepAlive } = flattenRoutes(tree);
    expect(routes.map((r) => r.path)).toEqual([
      '/system',
      '/system/user',
      '/system/dict',
      '/system/dict/data/:dictType',
      '/order',
    ]);
    expect(routes.every((r) => !('children' in r))).toBe(true);
    expect(keepAlive).toEqual(['systemuser', 'systemdictdatadictType']);
    const dynamic = routes[3].meta;
    expect(dynamic).toMatchObject({
      isDynamic: true,
      isDynamicPath: '/system/dict/data/:dictType',
    });
    expect(routes[1].meta?.isDynamic).toBeUndefined();
  });
});
