import { computed, shallowRef } from 'vue';

/** "全部" stands for an unset filter, which a select cannot hold as an option value. */
export const EXPORTED_ALL = 'all';

/**
 * The export-state select of an order list, writing the query's `exported` (unset, 1 or 0).
 * A select shows its placeholder for an unset value, so the choice of "全部" is remembered
 * until the query object is replaced (reset) or another option is chosen.
 */
export function exportedFilter(param: () => { exported?: number }) {
  const allChosenIn = shallowRef<object | null>(null);
  return computed<number | string | undefined>({
    get: () => param().exported ?? (allChosenIn.value === param() ? EXPORTED_ALL : undefined),
    set: (v) => {
      const all = v === EXPORTED_ALL;
      allChosenIn.value = all ? param() : null;
      param().exported = all || v === '' || v === undefined || v === null ? undefined : Number(v);
    },
  });
}
