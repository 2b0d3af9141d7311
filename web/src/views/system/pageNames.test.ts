// Pages are kept alive by component name, so every administration page the server's menu
// delivers must bear its route's name, or leaving it loses its state.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const root = resolve(import.meta.dirname, '../../../..');
const seed = readFileSync(resolve(root, 'server/src/seed/menu_seed.cpp'), 'utf8');

// {"routeName", "parent", kPage, "title", "/path", "component", …
const pages = [
  ...seed.matchAll(/\{"(\w+)",\s*"\w*",\s*kPage,\s*"[^"]*",\s*"[^"]*",\s*"(system\/[^"]+)"/g),
].map(([, route, component]) => ({ route, component }));

function componentName(component: string): string | undefined {
  const source = readFileSync(resolve(root, 'web/src/views', `${component}.vue`), 'utf8');
  return /defineOptions\(\{ name: '(\w+)' \}\)/.exec(source)?.[1];
}

describe('administration page names', () => {
  it('finds the administration pages in the menu seed', () => {
    expect(pages.map((p) => p.route)).toEqual(
      expect.arrayContaining(['apiV1SystemUserList', 'apiV1SystemMonitorServer']),
    );
  });

  it.each(pages)('$component is named $route', ({ route, component }) => {
    expect(componentName(component)).toBe(route);
  });
});
