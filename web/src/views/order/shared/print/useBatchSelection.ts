import { computed, shallowRef } from 'vue';

/**
 * The rows ticked in an order list for 批量打印, in the table's display order whatever order
 * they were ticked in. Bind `onSelectionChange` to the table's `selection-change`.
 */
export function useBatchSelection<Row>(rows: () => readonly Row[]) {
  const ticked = shallowRef<Row[]>([]);
  const selected = computed(() => rows().filter((r) => ticked.value.includes(r)));
  const onSelectionChange = (selection: Row[]) => {
    ticked.value = selection;
  };
  return { selected, onSelectionChange };
}
