import { computed } from 'vue';

/** "全部" stands for an unset filter, which a select cannot hold as an option value. */
export const EXPORTED_ALL = 'all';

/** The export-state select of an order list, writing the query's `exported` (unset, 1 or 0). */
export function exportedFilter(param: () => { exported?: number }) {
  return computed<number | string | undefined>({
    get: () => param().exported,
    set: (v) => {
      param().exported =
        v === EXPORTED_ALL || v === '' || v === undefined || v === null ? undefined : Number(v);
    },
  });
}
