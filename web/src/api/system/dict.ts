import apiClient from '@/utils/request';

export type DictType = {
  dictId: number;
  dictName: string;
  dictType: string;
  status: number;
  remark: string;
  createdAt?: string;
};

export interface DictTypeQuery {
  pageNum: number;
  pageSize: number;
  dictName: string;
  dictType: string;
  status: string;
  dateRange: string[];
}

export type DictEntry = {
  dictCode: number;
  dictType: string;
  dictLabel: string;
  dictValue: string;
  dictSort: number;
  isDefault: number;
  status: number;
  remark: string;
  createdAt?: string;
};

export interface DictEntryQuery {
  pageNum: number;
  pageSize: number;
  dictLabel: string;
  dictType: string;
  status: string;
}

export function getDictTypeList(params: DictTypeQuery) {
  return apiClient<{ dictTypeList?: DictType[]; total: number }>({
    url: '/api/v1/system/dict/type/list',
    method: 'get',
    params,
  });
}

export function getDictType(dictId: number) {
  return apiClient<{ dictType: DictType }>({
    url: '/api/v1/system/dict/type/get',
    method: 'get',
    params: { dictId },
  });
}

export function addDictType(data: DictType) {
  return apiClient({ url: '/api/v1/system/dict/type/add', method: 'post', data });
}

export function editDictType(data: DictType) {
  return apiClient({ url: '/api/v1/system/dict/type/edit', method: 'put', data });
}

export function deleteDictType(dictIds: number[]) {
  return apiClient({ url: '/api/v1/system/dict/type/delete', method: 'delete', data: { dictIds } });
}

export function getDictEntryList(params: DictEntryQuery) {
  return apiClient<{ list?: DictEntry[]; total: number }>({
    url: '/api/v1/system/dict/data/list',
    method: 'get',
    params,
  });
}

export function getDictEntry(dictCode: number) {
  return apiClient<{ dict: DictEntry }>({
    url: '/api/v1/system/dict/data/get',
    method: 'get',
    params: { dictCode },
  });
}

export function addDictEntry(data: DictEntry) {
  return apiClient({ url: '/api/v1/system/dict/data/add', method: 'post', data });
}

export function editDictEntry(data: DictEntry) {
  return apiClient({ url: '/api/v1/system/dict/data/edit', method: 'put', data });
}

export function deleteDictEntry(ids: number[]) {
  return apiClient({ url: '/api/v1/system/dict/data/delete', method: 'delete', data: { ids } });
}
