import type { MenuMeta } from '@/types/menu';

export interface TitledRoute {
  path: string;
  meta?: MenuMeta;
  query?: Record<string, unknown>;
  params?: Record<string, unknown>;
}

type Translate = (key: string) => string;

/**
 * A page's own title: a `tagsViewName` in the query or parameters wins (a JSON object keyed by
 * language gives the current language's entry); the sign-in page's title is used as it
 * stands; any other title goes through the message tables.
 */
export function pageTitle(route: TitledRoute, t: Translate, lang: string): string {
  const named = route.query?.tagsViewName ?? route.params?.tagsViewName;
  if (typeof named === 'string' && named) {
    try {
      const parsed: unknown = JSON.parse(named);
      if (parsed && typeof parsed === 'object' && lang in parsed) {
        return String((parsed as Record<string, unknown>)[lang]);
      }
    } catch {
      // plain text
    }
    return named;
  }
  const title = route.meta?.title ?? '';
  if (!title || route.path === '/login') return title;
  return t(title);
}

/** "{title} - {globalTitle}", or the global title alone for a page without a title. */
export function documentTitle(route: TitledRoute, t: Translate, lang: string, global: string) {
  const title = pageTitle(route, t, lang);
  return title ? `${title} - ${global}` : global;
}
