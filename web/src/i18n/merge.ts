import type { LanguageName } from '@/types/theme';

export const LANGUAGES: readonly LanguageName[] = ['zh-cn', 'en', 'zh-tw'];

export type MessageTable = Record<string, unknown>;
export type PageTables = Partial<Record<LanguageName, MessageTable>>;

/**
 * Gathers the page message files (src/i18n/pages/<page>.ts, each exporting one table per
 * language, as the default export or as named exports) into `message.<page>` per language.
 * The page name is the file's path below pages/ without the extension.
 */
export function mergePageMessages(
  modules: Record<string, unknown>,
): Record<LanguageName, Record<string, MessageTable>> {
  const out = { 'zh-cn': {}, en: {}, 'zh-tw': {} } as Record<
    LanguageName,
    Record<string, MessageTable>
  >;
  for (const [path, mod] of Object.entries(modules)) {
    const page = path.replace(/^.*?pages\//, '').replace(/\.ts$/, '');
    const record = mod as { default?: PageTables } & PageTables;
    const tables: PageTables = record.default ?? record;
    for (const lang of LANGUAGES) {
      const table = tables[lang];
      if (table && typeof table === 'object') out[lang][page] = table;
    }
  }
  return out;
}
