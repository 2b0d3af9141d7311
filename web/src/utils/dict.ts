import { reactive } from 'vue';
import { getDictData } from '@/api/dict';

/** One choice of a dictionary, as views use it. */
export interface DictOption {
  label: string;
  value: string | number;
  isDefault: boolean | number;
}

/**
 * Reads the given dictionaries, one request each, in parallel. Every list starts empty and
 * fills when its answer arrives; a failed read leaves it empty. Each list is filled in place,
 * so a view may take the lists apart (`const { sys_yes_no } = useDict('sys_yes_no')`).
 */
export function useDict(...types: string[]): Record<string, DictOption[]> {
  const lists = reactive<Record<string, DictOption[]>>({});
  for (const type of types) {
    lists[type] = [];
    getDictData(type)
      .then(({ data }) => {
        const options = (data?.values ?? []).map((v) => ({
          label: v.value,
          value: v.key,
          isDefault: v.isDefault,
        }));
        lists[type].splice(0, lists[type].length, ...options);
      })
      .catch(() => undefined);
  }
  return lists;
}

/** The labels of every option whose value equals `value` (1 equals "1"), joined. */
export function selectDictLabel(
  options: ReadonlyArray<{ label: string; value: unknown }>,
  value: unknown,
): string {
  return (
    options
      // Stored values come as numbers or texts depending on the record; match either.
      .filter((option) => option.value == value)
      .map((option) => option.label)
      .join('')
  );
}

/** The `valueField` of the first element whose `keyField` is the text of `value`. */
export function getOptionValue(
  value: unknown,
  list: ReadonlyArray<Record<string, unknown>>,
  keyField = 'key',
  valueField = 'value',
): unknown {
  const text = String(value);
  return list.find((element) => element[keyField] === text)?.[valueField];
}
