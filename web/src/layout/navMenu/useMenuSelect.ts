import { useRouter } from 'vue-router';
import { ElMessage } from 'element-plus';
import type { AppRoute } from '@/types/menu';
import { isPlainLink } from '../logic/menu';
import { REFUSED_LINK_TEXT, webAddress } from '@/utils/webAddress';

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
      const address = webAddress(entry.meta?.isLink);
      if (address) window.open(address, '_blank', 'noopener,noreferrer');
      else ElMessage.error(REFUSED_LINK_TEXT);
      return;
    }
    void router.push(path);
  };
}
