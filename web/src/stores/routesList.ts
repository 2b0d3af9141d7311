import { defineStore } from 'pinia';
import type { AppRoute } from '@/types/menu';

/** The pages under the layout as a tree: what the menus and the breadcrumb draw. */
export const useRoutesList = defineStore('routesList', {
  state: () => ({
    routesList: [] as AppRoute[],
    isColumnsMenuHover: false,
    isColumnsNavHover: false,
  }),
  actions: {
    setRoutesList(routes: AppRoute[]) {
      this.routesList = routes;
    },
    setColumnsMenuHover(hover: boolean) {
      this.isColumnsMenuHover = hover;
    },
    setColumnsNavHover(hover: boolean) {
      this.isColumnsNavHover = hover;
    },
  },
});
