import type { RouteComponent } from 'vue-router';
import type { AppRoute, MenuRecord } from '@/types/menu';

type Resolve = (component: string) => RouteComponent | (() => Promise<unknown>) | undefined;

// An entry whose component names no view still gets a route; its main area stays empty.
const EmptyView: RouteComponent = { name: 'EmptyView', render: () => null };

/**
 * Turns the server's menu tree into route records: a directory leads to its first visible
 * child, and every component text becomes the view it names.
 */
export function prepareMenus(records: readonly MenuRecord[], resolve: Resolve): AppRoute[] {
  return records.map((record) => {
    const children = record.children?.length ? prepareMenus(record.children, resolve) : undefined;
    const firstVisible = record.children?.find((child) => !child.meta?.isHide);
    const route = {
      ...record,
      redirect: firstVisible ? firstVisible.path : record.redirect,
      component: record.component ? (resolve(record.component) ?? EmptyView) : EmptyView,
    } as AppRoute;
    if (children) route.children = children;
    else delete route.children;
    return route;
  });
}

/**
 * Every route followed by its descendants, each without children (they all become direct
 * children of the layout), and the names of those that keep their state.
 */
export function flattenRoutes(tree: readonly AppRoute[]): {
  routes: AppRoute[];
  keepAlive: string[];
} {
  const routes: AppRoute[] = [];
  const keepAlive: string[] = [];
  const walk = (list: readonly AppRoute[]) => {
    for (const route of list) {
      const { children, ...own } = route;
      const flat = { ...own, meta: { ...own.meta } } as AppRoute;
      if (route.path.includes('/:')) {
        flat.meta = { ...flat.meta, isDynamic: true, isDynamicPath: route.path };
      }
      if (flat.meta?.isKeepAlive && typeof flat.name === 'string') keepAlive.push(flat.name);
      routes.push(flat);
      if (children?.length) walk(children as AppRoute[]);
    }
  };
  walk(tree);
  return { routes, keepAlive };
}
