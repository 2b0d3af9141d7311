// The layout faults a screen may show at a given window size, found in the page itself: a list
// that scrolls sideways, a cell whose text is cut, a label or short value broken inside a word,
// a pop-up cut by the window or by a box around it, a control under a pinned column.
import type { Page } from 'playwright-core';

/** One fault: what it is and where (a short path and the text concerned). */
export interface LayoutFault {
  fault: string;
  where: string;
}

/** The faults of what the page shows now. */
export function layoutFaults(page: Page): Promise<LayoutFault[]> {
  return page.evaluate(() => {
    const faults: { fault: string; where: string }[] = [];
    const shown = (el: Element) => {
      const box = el.getBoundingClientRect();
      return box.width > 0 && box.height > 0 && getComputedStyle(el).visibility !== 'hidden';
    };
    const name = (el: Element) => {
      const parts: string[] = [];
      for (let e: Element | null = el; e && parts.length < 3; e = e.parentElement) {
        const cls = [...e.classList].slice(0, 2).join('.');
        parts.unshift(e.tagName.toLowerCase() + (cls ? `.${cls}` : ''));
      }
      return `${parts.join(' > ')} "${(el.textContent ?? '').trim().slice(0, 40)}"`;
    };
    const add = (fault: string, el: Element) => faults.push({ fault, where: name(el) });

    for (const table of document.querySelectorAll('.el-table')) {
      if (!shown(table)) continue;
      const wrap = table.querySelector('.el-table__body-wrapper .el-scrollbar__wrap');
      if (table.closest('.order-list') && wrap && wrap.scrollWidth > wrap.clientWidth + 1)
        add('order list scrolls sideways', table);
      // A cut cell: text wider than its cell. A long value (20 characters or more) in a column
      // with a tooltip may be cut, and so may any value of a column marked `tooltip-column`
      // (the patient's name and the address of the order lists: free text of any length).
      for (const cell of table.querySelectorAll('.el-table__cell .cell')) {
        if (!shown(cell) || cell.scrollWidth <= cell.clientWidth + 1) continue;
        const text = (cell.textContent ?? '').trim();
        const tooltip = cell.classList.contains('el-tooltip');
        if (cell.closest('.tooltip-column') && tooltip) continue;
        if (tooltip && text.length >= 20) continue;
        add('cut cell', cell);
      }
      // A control of the scrolling part under the pinned right column.
      const pinned = [...table.querySelectorAll('.el-table__body .el-table-fixed-column--right')];
      if (pinned.length === 0) continue;
      const edge = Math.min(...pinned.map((c) => c.getBoundingClientRect().left));
      for (const control of table.querySelectorAll(
        '.el-table__body td:not(.el-table-fixed-column--right) :is(button, a, input, [tabindex], .order-link)',
      )) {
        if (shown(control) && control.getBoundingClientRect().right > edge + 1)
          add('control under the pinned column', control);
      }
    }

    // Labels and short values: no word (a run without spaces) of 20 characters or less may
    // stand on more than one line.
    const LABELS = [
      '.el-form-item__label',
      '.el-descriptions__label',
      '.el-descriptions__content',
      '.el-table__header .cell',
      '.el-table__body .cell',
      '.el-tag',
      '.el-button',
      '.el-card__header',
      '.el-tabs__item',
      '.el-menu-item',
      '.el-sub-menu__title',
      '.el-step__title',
      '.el-radio__label',
      '.el-checkbox__label',
      '.el-breadcrumb__item',
      '[data-label]',
      '[data-value]',
      '.card-title',
    ].join(',');
    for (const el of document.querySelectorAll(LABELS)) {
      const text = (el.textContent ?? '').trim();
      if (text.length === 0 || text.length > 40 || !shown(el)) continue;
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const value = node.nodeValue ?? '';
        for (const word of value.matchAll(/\S+/g)) {
          if (word[0].length < 2 || word[0].length > 20) continue;
          const range = document.createRange();
          range.setStart(node, word.index);
          range.setEnd(node, word.index + word[0].length);
          const tops = new Set(
            [...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)),
          );
          if (tops.size > 1) add(`broken word "${word[0]}"`, el);
        }
      }
    }

    // Pop-ups: inside the window, and inside every box around them that cuts what overflows.
    const POPUPS = '.el-popper, .el-dialog, .el-drawer, .el-message-box, .el-dropdown-menu';
    for (const popup of document.querySelectorAll(POPUPS)) {
      if (!shown(popup) || getComputedStyle(popup).display === 'none') continue;
      const box = popup.getBoundingClientRect();
      // A dialog taller than the window scrolls in its overlay: only its sides must fit.
      const scrolls = popup.matches('.el-dialog');
      const below = !scrolls && (box.top < -1 || box.bottom > innerHeight + 1);
      if (box.left < -1 || box.right > innerWidth + 1 || below)
        add('pop-up outside the window', popup);
      if (scrolls) continue;
      for (let up = popup.parentElement; up && up !== document.body; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        if (up.matches('.el-overlay, .el-overlay-dialog')) continue;
        const outer = up.getBoundingClientRect();
        if (
          box.left < outer.left - 1 ||
          box.top < outer.top - 1 ||
          box.right > outer.right + 1 ||
          box.bottom > outer.bottom + 1
        ) {
          add('pop-up cut by a box around it', popup);
          break;
        }
      }
    }
    return faults;
  });
}
