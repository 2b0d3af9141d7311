// The side menu by keyboard. The menu is one stop of the Tab order (the current page's item, or
// the last item the arrows reached); within it ArrowDown and ArrowUp move through the items on
// screen, Home and End to the first and last, ArrowRight opens a closed group (and enters an
// open one), ArrowLeft closes an open group (and leaves an item for its group's title), Enter
// and Space choose the item or open and close the group. The toolkit's vertical menu has no
// keys of its own: its items are `tabindex="-1"` and its group titles take no focus.
import { onBeforeUnmount, onMounted } from 'vue';

/** An entry of the menu as the keys see it: a group's title or a page's item. */
export interface MenuEntry {
  /** A group's title (open or closed); else a page's item. */
  group: boolean;
  open: boolean;
  /** The index of the title of the group holding the entry, or -1 at the top level. */
  parent: number;
}

/** What a key does on entry `at` of the entries on screen. */
export type MenuMove = { focus: number } | { toggle: number } | { choose: number } | null;

export function menuMove(entries: readonly MenuEntry[], at: number, key: string): MenuMove {
  const entry = entries[at];
  if (!entry) return null;
  switch (key) {
    case 'ArrowDown':
      return at + 1 < entries.length ? { focus: at + 1 } : null;
    case 'ArrowUp':
      return at > 0 ? { focus: at - 1 } : null;
    case 'Home':
      return { focus: 0 };
    case 'End':
      return { focus: entries.length - 1 };
    case 'ArrowRight':
      if (!entry.group) return null;
      return entry.open ? { focus: at + 1 } : { toggle: at };
    case 'ArrowLeft':
      if (entry.group && entry.open) return { toggle: at };
      return entry.parent >= 0 ? { focus: entry.parent } : null;
    case 'Enter':
    case ' ':
      return entry.group ? { toggle: at } : { choose: at };
    default:
      return null;
  }
}

const ENTRY = '.el-menu-item, .el-sub-menu__title';

/** The entries of `menu` on screen, in document order. */
function entriesOf(menu: HTMLElement): { el: HTMLElement; entry: MenuEntry }[] {
  const els = [...menu.querySelectorAll<HTMLElement>(ENTRY)].filter(
    (el) => el.getClientRects().length > 0,
  );
  return els.map((el) => {
    const group = el.classList.contains('el-sub-menu__title');
    const own = group ? el.parentElement : null;
    // The group holding the entry: the nearest sub-menu above it (above its own, for a title).
    const holder = (own ?? el).parentElement?.closest('.el-sub-menu');
    const parent = holder
      ? els.indexOf(holder.querySelector<HTMLElement>(':scope > .el-sub-menu__title')!)
      : -1;
    return {
      el,
      entry: { group, open: !!own?.classList.contains('is-opened'), parent },
    };
  });
}

/** Gives the menu around `root()` its keys and its one Tab stop. */
export function useMenuKeys(root: () => HTMLElement | undefined) {
  let menu: HTMLElement | undefined;
  let observer: MutationObserver | undefined;
  let current: HTMLElement | null = null;

  // One entry takes part in the Tab order: the one last reached, while on screen; else the
  // current page's, or its group's title when the group is closed; else the first.
  const mark = () => {
    if (!menu) return;
    const entries = entriesOf(menu);
    const els = entries.map((e) => e.el);
    let stop = current && els.includes(current) ? current : null;
    if (!stop) {
      const active = menu.querySelector<HTMLElement>('.el-menu-item.is-active');
      if (active && els.includes(active)) stop = active;
      else {
        const group = active?.closest('.el-sub-menu');
        stop = group?.querySelector<HTMLElement>(':scope > .el-sub-menu__title') ?? els[0] ?? null;
      }
    }
    for (const el of menu.querySelectorAll<HTMLElement>(ENTRY)) {
      const tabindex = el === stop ? '0' : '-1';
      if (el.getAttribute('tabindex') !== tabindex) el.setAttribute('tabindex', tabindex);
    }
  };

  const onKeydown = (event: KeyboardEvent) => {
    if (!menu || event.altKey || event.ctrlKey || event.metaKey) return;
    const entries = entriesOf(menu);
    const at = entries.findIndex((e) => e.el === document.activeElement);
    if (at < 0) return;
    const move = menuMove(
      entries.map((e) => e.entry),
      at,
      event.key,
    );
    if (!move) return;
    event.preventDefault();
    event.stopPropagation();
    if ('focus' in move) {
      current = entries[move.focus].el;
      mark();
      current.focus();
    } else {
      const el = entries['toggle' in move ? move.toggle : move.choose].el;
      current = el;
      el.click();
    }
  };
  const onFocusin = (event: FocusEvent) => {
    if (event.target instanceof HTMLElement && event.target.matches(ENTRY)) {
      current = event.target;
      mark();
    }
  };

  onMounted(() => {
    menu = root();
    if (!menu) return;
    menu.addEventListener('keydown', onKeydown);
    menu.addEventListener('focusin', onFocusin);
    observer = new MutationObserver(mark);
    observer.observe(menu, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ['class', 'style'],
    });
    mark();
  });
  onBeforeUnmount(() => {
    observer?.disconnect();
    menu?.removeEventListener('keydown', onKeydown);
    menu?.removeEventListener('focusin', onFocusin);
  });
}
