import type { RouteComponent } from 'vue-router';

export type ViewLoader = () => Promise<unknown>;

// Every view of the client, found at build time: a new view needs no registration line.
export const viewRegistry: Record<string, ViewLoader> = {
  ...import.meta.glob('../views/**/*.vue'),
  ...import.meta.glob('../layout/routerView/*.vue'),
};

// "../views/system/user/index.vue" → "/system/user/index.vue";
// "../layout/routerView/parent.vue" → "/layout/routerView/parent.vue".
function shortened(key: string): string {
  return key.startsWith('../views') ? key.slice('../views'.length) : key.slice(2);
}

/**
 * The registry key a menu's component text names, matched as a prefix; undefined when no
 * key or more than one key matches.
 */
export function resolveViewKey(keys: readonly string[], component: string): string | undefined {
  const matches = keys.filter((key) => {
    const short = shortened(key);
    return short.startsWith(component) || short.startsWith(`/${component}`);
  });
  return matches.length === 1 ? matches[0] : undefined;
}

/** The lazily loaded view a component text names, if exactly one does. */
export function resolveView(
  component: string,
  registry: Record<string, ViewLoader> = viewRegistry,
): RouteComponent | ViewLoader | undefined {
  const key = resolveViewKey(Object.keys(registry), component);
  return key ? registry[key] : undefined;
}
