import { computed, ref, watch } from 'vue';
import { useRoute, useRouter, type RouteLocationNormalizedLoaded } from 'vue-router';
import { storeToRefs } from 'pinia';
import { ElMessage } from 'element-plus';
import { i18n } from '@/i18n';
import { useThemeConfig } from '@/stores/themeConfig';
import { useTagsViewRoutes } from '@/stores/tagsViewRoutes';
import { useKeepALiveNames } from '@/stores/keepAliveNames';
import { sessionStore } from '@/utils/storage';
import { mittBus } from '@/utils/mitt';
import type { AppRoute, MenuMeta } from '@/types/menu';
import { isPlainLink } from '../../logic/menu';
import {
  addTab,
  closeAll,
  closeOthers,
  closeTab,
  tabKey,
  type CloseResult,
  type TagTab,
} from './tabs';
import type { ContextAction } from './contextmenu.vue';

type Values = Record<string, unknown>;

/** The tab bar's list and actions; the list is saved to the session after every change. */
export function useTabs() {
  const route = useRoute();
  const router = useRouter();
  const { themeConfig } = storeToRefs(useThemeConfig());
  const tagsViewStore = useTagsViewRoutes();
  const { tagsViewRoutes } = storeToRefs(tagsViewStore);
  const keepAlive = useKeepALiveNames();
  const tabs = ref<TagTab[]>([]);

  const share = () => themeConfig.value.isShareTagsView;
  const routeOf = (name: unknown) =>
    (tagsViewRoutes.value as AppRoute[]).find((r) => r.name === name);

  function pageOf(r: RouteLocationNormalizedLoaded | AppRoute): Omit<TagTab, 'url'> {
    const known = routeOf(r.name);
    const loc = r as Partial<RouteLocationNormalizedLoaded>;
    const params = loc.params && known?.meta?.isDynamic ? (loc.params as Values) : {};
    return {
      path: r.path,
      name: String(r.name ?? ''),
      meta: { ...(known?.meta ?? {}), ...((r.meta as MenuMeta) ?? {}) },
      query: (loc.query as Values) ?? {},
      params,
    };
  }

  const activeUrl = computed(() => tabKey(pageOf(route), share()));

  function save() {
    sessionStore.set('tagsViewList', tabs.value);
  }

  function cache(tab: { name?: string; meta?: MenuMeta }) {
    if (tab.meta?.isKeepAlive) keepAlive.addCachedView(tab.name);
  }

  function addCurrent() {
    const known = routeOf(route.name);
    if (!known) return;
    const page = pageOf(route);
    // A hidden page gets no tab but is kept alive as its meta says, like any other page.
    cache(page);
    // Hidden pages, affix pages (present from the start) and plain links get no tab.
    if (known.meta?.isAffix || known.meta?.isHide || isPlainLink(known.meta)) return;
    const next = addTab(tabs.value, page, share());
    if (next !== tabs.value) {
      tabs.value = next;
      save();
    }
  }

  function init() {
    const saved = sessionStore.get<TagTab[]>('tagsViewList');
    if (themeConfig.value.isCacheTagsView && saved?.length) {
      tabs.value = saved;
    } else {
      tabs.value = (tagsViewRoutes.value as AppRoute[])
        .filter((r) => r.meta?.isAffix && !r.meta?.isHide)
        .map((r) => {
          const page = pageOf(r);
          cache(page);
          return { ...page, url: tabKey(page, share()) };
        });
    }
    addCurrent();
  }

  const go = (tab: TagTab) =>
    router.push({ path: tab.path, query: tab.query as Record<string, string> });

  async function apply(result: CloseResult, dropFromCache: string[]) {
    tabs.value = result.tabs;
    save();
    for (const name of dropFromCache) keepAlive.delCachedView(name);
    if (result.next) await go(result.next);
  }

  async function refresh(tab: TagTab) {
    if (tab.url !== activeUrl.value) await go(tab);
    keepAlive.delCachedView(tab.name);
    mittBus.emit('onTagsViewRefreshRouterView', route.fullPath);
    cache(tab);
  }

  async function run(action: ContextAction, url: string) {
    const tab = tabs.value.find((t) => t.url === url);
    if (!tab) {
      ElMessage.warning(i18n.global.t('message.tagsView.noSuchTab'));
      return;
    }
    if (action === 'refresh') return refresh(tab);
    if (action === 'close') {
      const stillOpen = (name?: string) => tabs.value.some((t) => t.url !== url && t.name === name);
      return apply(
        closeTab(tabs.value, url, activeUrl.value),
        stillOpen(tab.name) || tab.meta?.isAffix ? [] : [tab.name ?? ''],
      );
    }
    if (action === 'closeOther') {
      const result = closeOthers(tabs.value, url);
      keepAlive.delOthersCachedViews(result.tabs.map((t) => t.name ?? ''));
      return apply(result, []);
    }
    if (action === 'closeAll') {
      keepAlive.delAllCachedViews();
      const result = closeAll(tabs.value);
      result.tabs.forEach(cache);
      return apply(result, []);
    }
    await go(tab);
    tagsViewStore.setCurrenFullscreen(true);
  }

  watch(() => route.fullPath, addCurrent);
  watch(tagsViewRoutes, () => {
    if (tabs.value.length === 0) init();
  });

  return { tabs, activeUrl, init, run, go, save };
}
