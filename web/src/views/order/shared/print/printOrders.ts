import { createApp, nextTick, type App } from 'vue';
import OrderSheetPages from './OrderSheetPages.vue';
import type { OrderSheet } from './orderSheet';

let shown: { app: App; root: HTMLElement } | null = null;

/** Takes the print layout away and gives the page back to the shell. */
function closeOrderSheets() {
  if (!shown) return;
  shown.app.unmount();
  shown.root.remove();
  shown = null;
  document.documentElement.classList.remove('order-printing');
  window.removeEventListener('afterprint', closeOrderSheets);
}

async function printShown() {
  // The barcodes are drawn once mounted; the fonts must be there before the page is laid out
  // for paper.
  await nextTick();
  await document.fonts?.ready;
  window.addEventListener('afterprint', closeOrderSheets, { once: true });
  window.print();
}

/**
 * Shows the print layout of the given orders over the shell (one sheet each, in the order
 * given) and opens the print dialog. The layout stays until printing ends (`afterprint`) or
 * the user closes it.
 */
export async function printOrderSheets(sheets: OrderSheet[]) {
  if (sheets.length === 0) return;
  closeOrderSheets();
  const root = document.createElement('div');
  root.className = 'order-print-root';
  document.body.appendChild(root);
  const app = createApp(OrderSheetPages, {
    sheets,
    printedAt: new Date(),
    onPrint: () => void printShown(),
    onClose: closeOrderSheets,
  });
  app.mount(root);
  shown = { app, root };
  document.documentElement.classList.add('order-printing');
  await printShown();
}
