import type { MenuMeta } from '@/types/menu';

type Values = Record<string, unknown>;

/** One tab of the tab bar, as kept in the session under `tagsViewList`. */
export interface TagTab {
  path: string;
  name?: string;
  meta?: MenuMeta;
  query?: Values;
  params?: Values;
  /** The tab's identity (see tabKey). */
  url: string;
}

const isEmpty = (v?: Values) => !v || Object.keys(v).length === 0;
const joined = (v?: Values) => Object.values(v ?? {}).join('');

/**
 * A tab's identity: its path alone, or, when the page has a query or parameters, its path (the
 * route pattern for a parameterised route) followed by "-" and the values run together.
 */
export function tabKey(tab: Omit<TagTab, 'url'>, share = false): string {
  if (share || (isEmpty(tab.query) && isEmpty(tab.params))) return tab.path;
  const base = tab.meta?.isDynamic && tab.meta.isDynamicPath ? tab.meta.isDynamicPath : tab.path;
  return `${base}-${joined(tab.query)}${joined(tab.params)}`;
}

export const isAffix = (tab: TagTab) => !!tab.meta?.isAffix;

/** The tab list after visiting a page; unchanged when its tab is there already. */
export function addTab(tabs: TagTab[], page: Omit<TagTab, 'url'>, share = false): TagTab[] {
  const url = tabKey(page, share);
  if (share) {
    const i = tabs.findIndex((t) => t.path === page.path);
    if (i >= 0) return tabs.map((t, j) => (j === i ? { ...t, ...page, url } : t));
  } else if (tabs.some((t) => t.url === url)) {
    return tabs;
  }
  return [...tabs, { ...page, url }];
}

export interface CloseResult {
  tabs: TagTab[];
  /** The tab to show next, when the visible one went away. */
  next?: TagTab;
}

/** Closing one tab: affix tabs stay; closing the active one shows its right neighbour. */
export function closeTab(tabs: TagTab[], url: string, activeUrl: string): CloseResult {
  const i = tabs.findIndex((t) => t.url === url);
  if (i < 0 || isAffix(tabs[i])) return { tabs };
  const rest = tabs.filter((_, j) => j !== i);
  if (url !== activeUrl || rest.length === 0) return { tabs: rest };
  return { tabs: rest, next: rest[Math.min(i, rest.length - 1)] };
}

/** Keeps the affix tabs and the given one, which becomes the visible tab. */
export function closeOthers(tabs: TagTab[], url: string): CloseResult {
  const keep = tabs.find((t) => t.url === url);
  return { tabs: tabs.filter((t) => isAffix(t) || t === keep), next: keep };
}

/** Keeps the affix tabs only and shows the last of them. */
export function closeAll(tabs: TagTab[]): CloseResult {
  const rest = tabs.filter(isAffix);
  return { tabs: rest, next: rest[rest.length - 1] };
}
