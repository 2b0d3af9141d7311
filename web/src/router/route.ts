import type { RouteRecordRaw } from 'vue-router';
import type { AppRoute } from '@/types/menu';

const personal = () => import('@/views/system/personal/index.vue');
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
    component: () => import('@/views/error/404.vue'),
    meta: { title: 'message.staticRoutes.notFound', isHide: true },
  },
  {
    path: '/401',
    name: 'noPower',
    component: () => import('@/views/error/401.vue'),
    meta: { title: 'message.staticRoutes.noPower', isHide: true },
  },
];

/** Routes that exist before sign-in. */
export const staticRoutes: RouteRecordRaw[] = [
  {
    path: '/login',
    name: 'login',
    component: () => import('@/views/login/index.vue'),
    meta: { title: '登录' },
  },
  {
    path: '/visualizingDemo1',
    name: 'visualizingDemo1',
    component: () => import('@/views/visualizing/demo1.vue'),
    meta: { title: '数据可视化演示1' },
  },
  {
    path: '/visualizingDemo2',
    name: 'visualizingDemo2',
    component: () => import('@/views/visualizing/demo2.vue'),
    meta: { title: '数据可视化演示2' },
  },
];

/** Holds any address until the routes are built; removed once they are. */
export const placeholderRoute: RouteRecordRaw = {
  path: '/:pathMatch(.*)*',
  component: () => import('@/layout/routerView/parent.vue'),
  meta: { title: '加载中' },
};
