import NProgress from 'nprogress';
import 'nprogress/nprogress.css';
import { pinia } from '@/stores';
import { useRoutesList } from '@/stores/routesList';
import { getToken, sessionStore } from '@/utils/storage';
import { buildBackendRoutes } from './backEnd';
import { router } from './instance';

export { router };

router.beforeEach(async (to) => {
  NProgress.configure({ showSpinner: false });
  if (to.meta.title) NProgress.start();
  const token = getToken();
  if (to.path === '/login' && !token) {
    NProgress.done();
    return true;
  }
  if (!token) {
    sessionStore.clear();
    NProgress.done();
    return { path: '/login', query: { redirect: to.path, params: JSON.stringify(to.query) } };
  }
  if (to.path === '/login') {
    NProgress.done();
    return '/home';
  }
  if (useRoutesList(pinia).routesList.length === 0) {
    if (!(await buildBackendRoutes())) return false;
    return { path: to.path, query: to.query, hash: to.hash, replace: true };
  }
  return true;
});

router.afterEach(() => {
  NProgress.done();
});

export default router;
