import type { RouteLocationNormalizedLoaded } from 'vue-router';
import { i18n } from '@/i18n';
import { useThemeConfig } from '@/stores/themeConfig';
import type { MenuMeta } from '@/types/menu';
import { documentTitle } from './title';

/** Sets the window's document title for a route in the current language. */
export function setDocumentTitle(route: RouteLocationNormalizedLoaded): void {
  const { themeConfig } = useThemeConfig();
  document.title = documentTitle(
    {
      path: route.path,
      meta: route.meta as MenuMeta,
      query: route.query as Record<string, unknown>,
      params: route.params as Record<string, unknown>,
    },
    (key) => i18n.global.t(key),
    themeConfig.globalI18n,
    themeConfig.globalTitle,
  );
}
