import { reactive } from 'vue';
import { getDictData } from '@/api/dict';
import type { DictOption } from '@/utils/dict';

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
