// Pages are kept alive by component name, so every page the server's menu delivers must bear
// its route's name, or leaving it loses its state (filters, page, scroll).
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const root = resolve(import.meta.dirname, '../../..');
const seed = readFileSync(resolve(root, 'server/src/seed/menu_seed.cpp'), 'utf8');

// {"routeName", "parent", kPage, "title", "/path", "component", …
const pages = [
  ...seed.matchAll(/\{"(\w+)",\s*"\w*",\s*kPage,\s*"[^"]*",\s*"[^"]*",\s*"([^"]+)"/g),
].map(([, route, component]) => ({ route, component }));

function componentName(component: string): string | undefined {
  const source = readFileSync(resolve(root, 'web/src/views', `${component}.vue`), 'utf8');
  return /defineOptions\(\{ name: '(\w+)' \}\)/.exec(source)?.[1];
}

describe('page names', () => {
  it('reads every page of the menu seed', () => {
    // Each page entry, however it is laid out, is one "kPage," in the table.
    const entries = seed.slice(seed.indexOf('pages()')).match(/\bkPage,/g) ?? [];
    expect(pages).toHaveLength(entries.length);
    expect(pages.map((p) => p.route)).toEqual(
      expect.arrayContaining([
        'apiV1OrderList',
        'apiV1OrderCustomList',
        'apiV1OrderTiantongList',
        'apiV1SystemUserList',
        'apiV1SystemMonitorServer',
      ]),
    );
  });

  it.each(pages)('$component is named $route', ({ route, component }) => {
    expect(componentName(component)).toBe(route);
  });
});
