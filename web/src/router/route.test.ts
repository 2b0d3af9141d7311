import { describe, expect, it, vi } from 'vitest';
import { fixedPages } from './route';

// The personal centre as its source declares it (loading the real view would take Element Plus
// along, far too slow on a busy machine for a check of one name).
vi.mock('@/views/system/personal/index.vue', async () => {
  const { readFileSync } = await import('node:fs');
  const { resolve } = await import('node:path');
  const source = readFileSync(
    resolve(import.meta.dirname, '../views/system/personal/index.vue'),
    'utf8',
  );
  const name = /defineOptions\(\{ name: '(\w+)' \}\)/.exec(source)?.[1];
  return { default: { name, render: () => null } };
});

describe('fixed pages', () => {
  // The page cache holds route names and matches them against component names.
  it.each(fixedPages.filter((p) => p.meta?.isKeepAlive).map((p) => [p.path, p] as const))(
    '%s is kept alive under a component bearing its route name',
    async (_, route) => {
      const loaded = (await (route.component as () => Promise<unknown>)()) as {
        default?: { name?: string };
        name?: string;
      };
      expect((loaded.default ?? loaded).name).toBe(route.name);
    },
  );
});
