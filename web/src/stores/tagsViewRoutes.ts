import { defineStore } from 'pinia';
import { sessionStore } from '@/utils/storage';
import type { AppRoute } from '@/types/menu';

/** Every page in one flat list (tab bar, menu search) and the full-window page flag. */
export const useTagsViewRoutes = defineStore('tagsViewRoutes', {
  state: () => ({
    tagsViewRoutes: [] as AppRoute[],
    isTagsViewCurrenFull: false,
  }),
  actions: {
    setTagsViewRoutes(routes: AppRoute[]) {
      this.tagsViewRoutes = routes;
    },
    setCurrenFullscreen(full: boolean) {
      sessionStore.set('isTagsViewCurrenFull', full);
      this.isTagsViewCurrenFull = full;
    },
  },
});
