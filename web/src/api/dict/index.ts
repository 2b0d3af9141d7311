import apiClient from '@/utils/request';

export interface DictValue {
  key: string | number;
  value: string;
  isDefault: boolean | number;
}

/** Reads one dictionary's entries. */
export function getDictData(dictType: string) {
  return apiClient<{ values: DictValue[] }>({
    url: '/api/v1/system/dict/data/getDictData',
    method: 'get',
    params: { dictType, defaultValue: '' },
  });
}
