import type { RouteRecordRaw } from 'vue-router';
import type { AppRoute } from '@/types/menu';
import { resolveView, type ViewLoader } from './viewRegistry';

/**
 * A page of the fixed routes, found like a menu's page in the view registry: the router reaches
 * the views only through it, never by importing one.
 */
function view(component: string): ViewLoader {
  const loader = resolveView(component);
  if (typeof loader !== 'function') throw new Error(`no view "${component}"`);
  return loader as ViewLoader;
}

const personal = view('system/personal/index') as () => Promise<{ default: object }>;
// Pages are cached under their route name, which the cache matches against the component
// name: the home page is the personal centre under the name of its own route.
const home = () => personal().then((view) => ({ ...view.default, name: 'home' }));

/** The layout root; the user's pages become its direct children when the routes are built. */
export const layoutRoute: AppRoute = {
  path: '/',
  name: '/',
  component: () => import('@/layout/index.vue'),
  redirect: '/home',
  meta: { isKeepAlive: true },
  children: [],
};

/** The pages every user has, ahead of the server's menu. */
export const fixedPages: AppRoute[] = [
  {
    path: '/home',
    name: 'home',
    component: home,
    meta: {
      title: 'message.router.home',
      icon: 'iconfont icon-shouye',
      isLink: '',
      isHide: false,
      isKeepAlive: true,
      isAffix: true,
      isIframe: false,
    },
  },
  {
    path: '/personal',
    name: 'personals',
    component: personal,
    meta: {
      title: '个人中心',
      icon: 'iconfont icon-diannao',
      isLink: '',
      isHide: true,
      isKeepAlive: true,
      isAffix: false,
      isIframe: false,
    },
  },
];

/** Registered after the menu routes, inside the layout. */
export const errorRoutes: AppRoute[] = [
  {
    path: '/:path(.*)*',
    name: 'notFound',
    component: view('error/404'),
    meta: { title: 'message.staticRoutes.notFound', isHide: true },
  },
  {
    path: '/401',
    name: 'noPower',
    component: view('error/401'),
    meta: { title: 'message.staticRoutes.noPower', isHide: true },
  },
];

/** Routes that exist before sign-in. */
export const staticRoutes: RouteRecordRaw[] = [
  {
    path: '/login',
    name: 'login',
    component: view('login/index'),
    meta: { title: '登录' },
  },
  {
    path: '/visualizingDemo1',
    name: 'visualizingDemo1',
    component: view('visualizing/demo1'),
    meta: { title: '数据可视化演示1' },
  },
  {
    path: '/visualizingDemo2',
    name: 'visualizingDemo2',
    component: view('visualizing/demo2'),
    meta: { title: '数据可视化演示2' },
  },
];

/** Holds any address until the routes are built; removed once they are. */
export const placeholderRoute: RouteRecordRaw = {
  path: '/:pathMatch(.*)*',
  component: view('layout/routerView/parent'),
  meta: { title: '加载中' },
};
