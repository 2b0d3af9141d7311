/* eslint-disable vue/one-component-per-file -- the test draws its own small pages and tab bar */
import { defineComponent, h, nextTick, onMounted } from 'vue';
import { createMemoryHistory, createRouter, type RouteRecordRaw } from 'vue-router';
import { createPinia, setActivePinia } from 'pinia';
import { mount } from '@vue/test-utils';
import { beforeEach, describe, expect, it } from 'vitest';
import { useTagsViewRoutes } from '@/stores/tagsViewRoutes';
import { useTabs } from '@/layout/navBars/tagsView/useTabs';
import type { AppRoute } from '@/types/menu';
import ParentView from './parent.vue';

// The page cache as the shell runs it with the default tab bar: the tab bar's list decides
// which pages are cached, the parent view keys each page instance by its address.

let created: Record<string, number>;

function page(name: string) {
  return defineComponent({
    name,
    setup() {
      created[name] = (created[name] ?? 0) + 1;
      return () => h('div', name);
    },
  });
}

const routes = [
  { path: '/home', name: 'home', meta: { isAffix: true, isKeepAlive: true } },
  { path: '/personal', name: 'personals', meta: { isHide: true, isKeepAlive: true } },
  { path: '/list', name: 'list', meta: { isKeepAlive: true } },
].map((r) => ({ ...r, component: page(r.name) })) as RouteRecordRaw[];

let tabs: ReturnType<typeof useTabs>;
const TabBar = defineComponent({
  setup() {
    tabs = useTabs();
    onMounted(tabs.init);
    return () => null;
  },
});

async function shell() {
  const pinia = createPinia();
  setActivePinia(pinia);
  useTagsViewRoutes().setTagsViewRoutes(routes as AppRoute[]);
  const router = createRouter({ history: createMemoryHistory(), routes });
  await router.push('/home');
  await router.isReady();
  mount(defineComponent({ render: () => [h(TabBar), h(ParentView)] }), {
    global: { plugins: [pinia, router] },
  });
  await nextTick();
  const visit = async (to: string | { path: string; query: Record<string, string> }) => {
    await router.push(to);
    await nextTick();
    await nextTick();
  };
  return { router, visit };
}

beforeEach(() => {
  created = {};
  sessionStorage.clear();
});

describe('page cache with the tab bar', () => {
  it('keeps a hidden keep-alive page (no tab) when the user switches pages', async () => {
    const { visit } = await shell();
    await visit('/personal');
    await visit('/list');
    await visit('/personal');
    expect(created.personals).toBe(1);
    expect(tabs.tabs.value.map((t) => t.path)).toEqual(['/home', '/list']);
  });

  it('keeps a refreshed page whose address holds encoded characters as one instance', async () => {
    const { router, visit } = await shell();
    const list = { path: '/list', query: { q: '岚溪 订单' } };
    await visit(list);
    expect(router.currentRoute.value.fullPath).toContain('%');
    await tabs.run('refresh', tabs.activeUrl.value);
    await nextTick();
    await nextTick();
    expect(created.list).toBe(2);
    await visit('/home');
    await visit(list);
    expect(created.list).toBe(2);
  });
});
