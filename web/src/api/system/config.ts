import apiClient from '@/utils/request';

export type SysConfig = {
  configId: number;
  configName: string;
  configKey: string;
  configValue: string;
  /** A key of the `sys_yes_no` dictionary. */
  configType: string;
  remark: string;
  createdAt?: string;
};

export interface ConfigQuery {
  dateRange: string[];
  pageNum: number;
  pageSize: number;
  configName: string;
  configKey: string;
  configType: string;
}

export function getConfigList(params: ConfigQuery) {
  return apiClient<{ list?: SysConfig[]; total: number }>({
    url: '/api/v1/system/config/list',
    method: 'get',
    params,
  });
}

/** One parameter; the record comes nested once more, its `configType` possibly a number. */
export function getConfig(id: number) {
  return apiClient<{ data: Omit<SysConfig, 'configType'> & { configType: string | number } }>({
    url: '/api/v1/system/config/get',
    method: 'get',
    params: { id },
  });
}

export function addConfig(data: SysConfig) {
  return apiClient({ url: '/api/v1/system/config/add', method: 'post', data });
}

export function editConfig(data: SysConfig) {
  return apiClient({ url: '/api/v1/system/config/edit', method: 'put', data });
}

export function deleteConfig(ids: number[]) {
  return apiClient({ url: '/api/v1/system/config/delete', method: 'delete', data: { ids } });
}
