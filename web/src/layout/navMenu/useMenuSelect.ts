import { useRouter } from 'vue-router';
import type { AppRoute } from '@/types/menu';
import { isPlainLink } from '../logic/menu';

function find(routes: AppRoute[], path: string): AppRoute | undefined {
  for (const r of routes) {
    if (r.path === path) return r;
    const inner = r.children ? find(r.children, path) : undefined;
    if (inner) return inner;
  }
  return undefined;
}

/** Choosing a menu item: plain links open outside in a new window, the rest navigate. */
export function useMenuSelect(menu: () => AppRoute[]) {
  const router = useRouter();
  return (path: string) => {
    const entry = find(menu(), path);
    if (entry && isPlainLink(entry.meta)) {
      window.open(entry.meta?.isLink, '_blank', 'noopener,noreferrer');
      return;
    }
    void router.push(path);
  };
}
