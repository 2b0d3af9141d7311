import { defineStore } from 'pinia';

/** Names of the pages that keep their state, and of those held in the page cache now. */
export const useKeepALiveNames = defineStore('keepALiveNames', {
  state: () => ({
    keepAliveNames: [] as string[],
    cachedViews: [] as string[],
  }),
  actions: {
    setCacheKeepAlive(names: string[]) {
      this.keepAliveNames = names;
    },
    addCachedView(name: string | undefined) {
      if (name && !this.cachedViews.includes(name)) this.cachedViews.push(name);
    },
    delCachedView(name: string | undefined) {
      this.cachedViews = this.cachedViews.filter((n) => n !== name);
    },
    delOthersCachedViews(keep: string[]) {
      this.cachedViews = this.cachedViews.filter((n) => keep.includes(n));
    },
    delAllCachedViews() {
      this.cachedViews = [];
    },
  },
});
