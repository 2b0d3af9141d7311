import apiClient from '@/utils/request';

export interface RoleRow {
  id: number;
  status: number;
  name: string;
  remark: string;
  dataScope: number;
  createdAt: string;
}

export interface RoleQuery {
  pageNum: number;
  pageSize: number;
  roleName: string;
  roleStatus: string;
}

/** The body of add and edit (an edited role carries whatever else the server delivered). */
export interface RoleForm {
  id: number;
  name: string;
  status: number;
  listOrder: number;
  remark: string;
  menuIds: number[];
  dataScope: number;
  [key: string]: unknown;
}

export interface MenuNode {
  id: number;
  pid: number;
  title: string;
  children?: MenuNode[];
}

export function getRoleList(params: RoleQuery) {
  return apiClient<{ list?: RoleRow[]; total: number }>({
    url: '/api/v1/system/role/list',
    method: 'get',
    params,
  });
}

export function getRoleParams() {
  return apiClient<{ menu?: MenuNode[] }>({ url: '/api/v1/system/role/getParams', method: 'get' });
}

export function getRole(id: number) {
  return apiClient<{ role?: Partial<RoleForm> & { id: number }; menuIds?: number[] }>({
    url: '/api/v1/system/role/get',
    method: 'get',
    params: { id },
  });
}

export function addRole(data: RoleForm) {
  return apiClient({ url: '/api/v1/system/role/add', method: 'post', data });
}

export function editRole(data: RoleForm) {
  return apiClient({ url: '/api/v1/system/role/edit', method: 'put', data });
}

export function deleteRole(id: number) {
  return apiClient({ url: '/api/v1/system/role/delete', method: 'delete', data: { ids: [id] } });
}
