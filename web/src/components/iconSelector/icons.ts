// The full set, kept apart from the single icons imported elsewhere so that those stay small.
import { icons as ElementIcons } from '@element-plus/icons-vue/global';

/** The three icon sets: our icon font, the toolkit's icons, Font Awesome 4. */
export type IconSet = 'ali' | 'ele' | 'awe';

export const NO_ICONS = '未获取到值，请刷新重试';

/** The part of a style sheet the collection reads (`document.styleSheets` in the page). */
export interface SheetLike {
  href: string | null;
  cssRules: ArrayLike<{ selectorText?: string }>;
}

function selectors(sheets: Iterable<SheetLike>, hrefPart: string): string[] {
  const found: string[] = [];
  for (const sheet of sheets) {
    if (!sheet.href?.includes(hrefPart)) continue;
    let rules: SheetLike['cssRules'];
    try {
      rules = sheet.cssRules;
    } catch {
      // A sheet the page may not read (no cross-origin permission) gives nothing.
      continue;
    }
    for (const rule of Array.from(rules)) if (rule.selectorText) found.push(rule.selectorText);
  }
  return found;
}

const bare = (selector: string) => selector.replace(/^\./, '').replace('::before', '');

/** The names of one set; rejects with NO_ICONS when the set yields none. */
export function collectIcons(
  set: IconSet,
  sheets: Iterable<SheetLike> = document.styleSheets as unknown as Iterable<SheetLike>,
): Promise<string[]> {
  let names: string[];
  if (set === 'ele') {
    names = Object.keys(ElementIcons).map((name) => `ele-${name}`);
  } else if (set === 'ali') {
    names = selectors(sheets, 'iconfont/')
      .filter((s) => s.includes('.icon-'))
      .map((s) => `iconfont ${bare(s)}`);
  } else {
    names = selectors(sheets, 'font-awesome')
      .filter((s) => s.startsWith('.fa-') && !s.includes(',') && s.includes('::before'))
      .map((s) => `fa ${bare(s)}`)
      .reverse();
  }
  return names.length > 0 ? Promise.resolve(names) : Promise.reject(new Error(NO_ICONS));
}

/** The set a chosen name belongs to; our icon font when it tells nothing. */
export function setOf(name: string): IconSet {
  if (name.includes('iconfont')) return 'ali';
  if (name.includes('ele-')) return 'ele';
  if (name.includes('fa')) return 'awe';
  return 'ali';
}

/** The icons whose lower-cased name contains the trimmed, lower-cased search text. */
export function filterIcons(names: readonly string[], search: string): string[] {
  const text = search.trim().toLowerCase();
  return text ? names.filter((name) => name.toLowerCase().includes(text)) : [...names];
}
