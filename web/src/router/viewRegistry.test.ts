import { describe, expect, it } from 'vitest';
import { resolveViewKey, viewRegistry } from './viewRegistry';

const keys = [
  '../views/system/user/index.vue',
  '../views/system/user/component/editUser.vue',
  '../views/system/dict/index.vue',
  '../views/system/dict/data.vue',
  '../views/order/okglassOrder/index.vue',
  '../layout/routerView/parent.vue',
  '../layout/routerView/link.vue',
  '../layout/routerView/iframes.vue',
];

describe('resolveViewKey', () => {
  it.each([
    ['system/user/index', '../views/system/user/index.vue'],
    ['/system/user/index', '../views/system/user/index.vue'],
    ['order/okglassOrder/index', '../views/order/okglassOrder/index.vue'],
    ['layout/routerView/parent', '../layout/routerView/parent.vue'],
    ['layout/routerView/iframes', '../layout/routerView/iframes.vue'],
    ['system/dict/index', '../views/system/dict/index.vue'],
    // A prefix that several views share resolves to none.
    ['system/dict', undefined],
    ['system/user', undefined],
    ['system/nothing/index', undefined],
    ['views/system/user/index', undefined],
  ])('%j', (component, expected) => {
    expect(resolveViewKey(keys, component)).toBe(expected);
  });
});

describe('viewRegistry', () => {
  it('holds the router views and the foundation pages under their source paths', () => {
    const registered = Object.keys(viewRegistry);
    for (const key of [
      '../layout/routerView/parent.vue',
      '../layout/routerView/link.vue',
      '../layout/routerView/iframes.vue',
      '../views/error/404.vue',
      '../views/error/401.vue',
      '../views/login/index.vue',
      '../views/system/personal/index.vue',
    ]) {
      expect(registered).toContain(key);
    }
  });
});
