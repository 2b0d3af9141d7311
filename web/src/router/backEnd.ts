import type { RouteRecordRaw } from 'vue-router';
import { getUserMenus } from '@/api/menu';
import { pinia } from '@/stores';
import { useKeepALiveNames } from '@/stores/keepAliveNames';
import { useRoutesList } from '@/stores/routesList';
import { useTagsViewRoutes } from '@/stores/tagsViewRoutes';
import { useUserInfo } from '@/stores/userInfo';
import { NextLoading } from '@/utils/loading';
import { getToken, sessionStore } from '@/utils/storage';
import type { AppRoute, MenuRecord } from '@/types/menu';
import { flattenRoutes, prepareMenus } from './menuRoutes';
import { errorRoutes, fixedPages, layoutRoute } from './route';
import { resolveView } from './viewRegistry';
import { router, removePlaceholder } from './instance';

/**
 * Re-reads the user's menu tree and permissions into the session. Routes already
 * registered stay as they are until the next page load.
 */
export async function refreshUserMenus(): Promise<void> {
  const { data } = await getUserMenus();
  sessionStore.set('userMenu', data.menuList ?? []);
  sessionStore.set('permissions', data.permissions ?? []);
  useUserInfo(pinia).setPermissions();
}

/**
 * Builds and registers the signed-in user's routes from the session, fetching the menu only
 * when the session lacks it. Resolves false when nothing could be built.
 */
export async function buildBackendRoutes(): Promise<boolean> {
  if (!NextLoading.wasShown()) NextLoading.start();
  if (!getToken()) return false;
  const user = useUserInfo(pinia);
  user.setUserInfos();
  user.setPermissions();
  if (!sessionStore.get('userMenu') || !sessionStore.get('permissions')) {
    try {
      await refreshUserMenus();
    } catch {
      // The failure has been shown; the overlay stays until the page is reloaded.
      return false;
    }
  }
  const menus = prepareMenus(sessionStore.get<MenuRecord[]>('userMenu') ?? [], (c) =>
    resolveView(c),
  );
  const tree = [...fixedPages, ...menus];
  const { routes, keepAlive } = flattenRoutes(tree);
  if (!router.hasRoute('/')) {
    router.addRoute({ ...layoutRoute, children: [...routes, ...errorRoutes] } as RouteRecordRaw);
  }
  removePlaceholder();
  useKeepALiveNames(pinia).setCacheKeepAlive(['/', ...keepAlive]);
  useRoutesList(pinia).setRoutesList(tree);
  useTagsViewRoutes(pinia).setTagsViewRoutes(routes as AppRoute[]);
  return true;
}
