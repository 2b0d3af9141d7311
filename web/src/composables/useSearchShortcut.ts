// Ctrl+F or "/" in a list page puts the focus in the first field of its search form:
//
//   const root = ref<HTMLElement>();            // the element holding the search form
//   useSearchShortcut(() => root.value);
//
// Only the list on screen answers (kept-alive pages are hidden), never while a dialog or a
// message box is open, and "/" only outside text fields (where it is typed).
import { onBeforeUnmount, onMounted } from 'vue';

export const SEARCH_TIP = '查询（Ctrl+F 或 / 定位到搜索框）';

const editable = (el: Element | null) =>
  !!el && (el.matches('input, textarea, select') || (el as HTMLElement).isContentEditable);

function modalOpen(): boolean {
  return [...document.querySelectorAll('.el-overlay, .el-message-box')].some(
    (el) => el.getClientRects().length > 0 && getComputedStyle(el).display !== 'none',
  );
}

export function useSearchShortcut(root: () => HTMLElement | undefined) {
  function onKeydown(event: KeyboardEvent) {
    const el = root();
    if (!el || el.getClientRects().length === 0 || event.isComposing) return;
    const ctrlF =
      (event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'f';
    const slash =
      event.key === '/' && !event.ctrlKey && !event.metaKey && !editable(event.target as Element);
    if ((!ctrlF && !slash) || modalOpen()) return;
    const field = el.querySelector<HTMLElement>('form input:not([type="hidden"]):not([disabled])');
    if (!field) return;
    event.preventDefault();
    field.focus();
  }
  onMounted(() => document.addEventListener('keydown', onKeydown));
  onBeforeUnmount(() => document.removeEventListener('keydown', onKeydown));
}
