import { computed } from 'vue';
import { useRoute } from 'vue-router';
import { storeToRefs } from 'pinia';
import { useRoutesList } from '@/stores/routesList';
import type { AppRoute } from '@/types/menu';
import { visibleMenu } from './menu';

/** The visible menu tree, and the top-level entry the current page belongs to. */
export function useMenuLists() {
  const route = useRoute();
  const { routesList } = storeToRefs(useRoutesList());
  const menu = computed(() => visibleMenu(routesList.value as AppRoute[]));
  const currentTop = computed(() => {
    const top = `/${route.path.split('/')[1] ?? ''}`;
    return menu.value.find((r) => r.path === top || r.path === route.path);
  });
  return { menu, currentTop };
}
