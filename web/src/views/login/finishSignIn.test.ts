import { createMemoryHistory, createRouter, type RouteRecordRaw } from 'vue-router';
import { describe, expect, it, vi } from 'vitest';
import { firstPagePath } from './finishSignIn';

vi.mock('@/router', () => ({ router: {} }));
vi.mock('@/router/backEnd', () => ({ buildBackendRoutes: vi.fn() }));

const page = { render: () => null };

/** The router's ranked list after registering these paths as children of the layout. */
function ranked(paths: string[]) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      {
        path: '/',
        component: page,
        children: paths.map((path) => ({ path, component: page }) as RouteRecordRaw),
      },
    ],
  });
  return router.getRoutes();
}

describe('firstPagePath', () => {
  it.each([
    [
      'the administrator: the deepest route holds a parameter',
      ['/home', '/system/user', '/system/dict', '/system/dict/data/list/:dictType', '/:path(.*)*'],
      '/system/user',
    ],
    [
      'a store: the deepest plain page',
      ['/home', '/order/okglassOrder', '/:path(.*)*'],
      '/order/okglassOrder',
    ],
    ['only parameter routes', ['/a/:id', '/:path(.*)*'], '/'],
  ])('%s', (_, paths, expected) => {
    expect(firstPagePath(ranked(paths))).toBe(expected);
  });
});
