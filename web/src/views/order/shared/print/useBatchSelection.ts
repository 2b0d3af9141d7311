import { computed, shallowRef } from 'vue';

// A row is the same order across reloads of the page by its key (the table's `row-key`).
const keyOf = (row: unknown) => (row as { id?: unknown }).id ?? row;

/**
 * The rows ticked in an order list for 批量打印, in the table's display order whatever order
 * they were ticked in, as the current page delivers them (a reload in place keeps the ticks).
 * Bind `onSelectionChange` to the table's `selection-change`.
 */
export function useBatchSelection<Row>(rows: () => readonly Row[]) {
  const ticked = shallowRef<Row[]>([]);
  const selected = computed(() => {
    const keys = new Set(ticked.value.map(keyOf));
    return rows().filter((r) => keys.has(keyOf(r)));
  });
  const onSelectionChange = (selection: Row[]) => {
    ticked.value = selection;
  };
  return { selected, onSelectionChange };
}
