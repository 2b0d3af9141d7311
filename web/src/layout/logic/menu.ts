import type { AppRoute, MenuMeta } from '@/types/menu';

/** The menu entries a user sees: hidden ones dropped at every depth. */
export function visibleMenu(routes: AppRoute[]): AppRoute[] {
  return routes
    .filter((r) => !r.meta?.isHide)
    .map((r) => (r.children?.length ? { ...r, children: visibleMenu(r.children) } : r));
}

/**
 * The menu entry to highlight: the current path, except that a hidden page three or more
 * segments deep keeps its first two segments lit (its parent entry).
 */
export function activeMenuPath(path: string, meta?: MenuMeta): string {
  const parts = path.split('/');
  return meta?.isHide && parts.length >= 4 ? parts.slice(0, 3).join('/') : path;
}

/**
 * The breadcrumb trail: the first entry ("/home"), then the entries whose paths are the
 * current path's leading segments, walking down the tree.
 */
export function breadcrumbTrail(routes: AppRoute[], path: string, notFound = false): AppRoute[] {
  if (routes.length === 0) return [];
  const trail = [routes[0]];
  const segments = path.split('/').filter(Boolean);
  let level = routes;
  for (let i = 1; i <= segments.length; i++) {
    const prefix = `/${segments.slice(0, i).join('/')}`;
    const found = level.find((r) => r.path === prefix);
    if (!found) break;
    trail.push(found);
    level = found.children ?? [];
  }
  if (path === '/home' || (notFound && trail.length > 1)) trail.shift();
  return trail;
}

/** A side-menu item that only opens an outside address in a new window. */
export const isPlainLink = (meta?: MenuMeta) => !!meta?.isLink && !meta.isIframe;
