import { computed, shallowRef, useTemplateRef, watch } from 'vue';
import type { TableInstance } from 'element-plus';

// A row is the same order across reloads of the page by its key (the table's `row-key`).
const keyOf = (row: unknown) => (row as { id?: unknown }).id ?? row;

/**
 * The rows ticked in an order list for 批量打印, in the table's display order whatever order
 * they were ticked in, as the current page delivers them. Give the table `ref="batchTable"`,
 * bind `onSelectionChange` to its `selection-change`, and give its selection column
 * `reserve-selection`: the table then keeps ticks by row key when new rows come, so a reload in
 * place keeps them; ticks of orders no longer on the page are dropped, as a new page or search
 * shows none of its rows ticked.
 */
export function useBatchSelection<Row>(rows: () => readonly Row[]) {
  const table = useTemplateRef<TableInstance>('batchTable');
  const ticked = shallowRef<Row[]>([]);
  const selected = computed(() => {
    const keys = new Set(ticked.value.map(keyOf));
    return rows().filter((r) => keys.has(keyOf(r)));
  });
  const onSelectionChange = (selection: Row[]) => {
    ticked.value = selection;
  };
  watch(
    rows,
    (now) => {
      const shown = new Set(now.map(keyOf));
      for (const row of table.value?.getSelectionRows() ?? []) {
        if (!shown.has(keyOf(row))) table.value?.toggleRowSelection(row, false);
      }
    },
    { flush: 'post' },
  );
  return { selected, onSelectionChange };
}
