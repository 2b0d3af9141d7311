import type { App, Directive } from 'vue';
import { dragTo, offsetPx, roomOf } from './dragMath';

type Point = { x: number; y: number };

function pointOf(event: MouseEvent | TouchEvent): Point {
  const p = 'touches' in event ? event.touches[0] : event;
  return { x: p.clientX, y: p.clientY };
}

// Dialogs render lazily and elsewhere in the page, so the handle is found when pressed,
// not when the directive is bound.
function startDrag(event: MouseEvent | TouchEvent, [boxSelector, handleSelector]: string[]): void {
  const handle = (event.target as Element | null)?.closest?.(handleSelector);
  const box = handle?.closest<HTMLElement>(boxSelector);
  if (!box) return;
  const body = document.body;
  const style = getComputedStyle(box);
  const start = {
    left: offsetPx(style.left, body.clientWidth),
    top: offsetPx(style.top, body.clientHeight),
  };
  const room = roomOf(
    box.getBoundingClientRect(),
    document.documentElement.clientWidth,
    document.documentElement.clientHeight,
  );
  const from = pointOf(event);
  const move = (e: MouseEvent | TouchEvent) => {
    const at = pointOf(e);
    const next = dragTo(start, room, at.x - from.x, at.y - from.y);
    box.style.left = `${next.left}px`;
    box.style.top = `${next.top}px`;
  };
  const stop = () => {
    document.removeEventListener('mousemove', move);
    document.removeEventListener('touchmove', move);
    document.removeEventListener('mouseup', stop);
    document.removeEventListener('touchend', stop);
  };
  document.addEventListener('mousemove', move);
  document.addEventListener('touchmove', move);
  document.addEventListener('mouseup', stop);
  document.addEventListener('touchend', stop);
}

type DragElement = HTMLElement & {
  __dragStart?: (e: MouseEvent | TouchEvent) => void;
  __dragCursor?: CSSStyleSheet;
};

const drag: Directive<DragElement, string[]> = {
  mounted(el, binding) {
    const selectors = binding.value;
    el.__dragStart = (e) => startDrag(e, selectors);
    document.addEventListener('mousedown', el.__dragStart);
    document.addEventListener('touchstart', el.__dragStart);
    // A constructed sheet: the page's Content-Security-Policy refuses <style> elements.
    const cursor = new CSSStyleSheet();
    cursor.replaceSync(`${selectors[1]}{cursor:move}`);
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, cursor];
    el.__dragCursor = cursor;
  },
  unmounted(el) {
    if (el.__dragStart) {
      document.removeEventListener('mousedown', el.__dragStart);
      document.removeEventListener('touchstart', el.__dragStart);
    }
    const cursor = el.__dragCursor;
    if (cursor)
      document.adoptedStyleSheets = document.adoptedStyleSheets.filter((s) => s !== cursor);
  },
};

/** Registers v-drag: value [element selector, handle selector]. */
export function customDirective(app: App): void {
  app.directive('drag', drag);
}
