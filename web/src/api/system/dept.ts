import apiClient from '@/utils/request';

export type Dept = {
  deptId: number;
  parentId: number;
  deptName: string;
  orderNum: number;
  leader: string;
  phone: string;
  email: string;
  status: number;
  createdAt?: string;
  children?: Dept[];
};

export interface DeptQuery {
  pageNum: number;
  pageSize: number;
  deptName: string;
  status: string;
}

/** The departments as a flat list; the editor asks without a query for all of them. */
export function getDeptList(params?: DeptQuery) {
  return apiClient<{ deptList?: Dept[] }>({
    url: '/api/v1/system/dept/list',
    method: 'get',
    params,
  });
}

export function addDept(data: Dept) {
  return apiClient({ url: '/api/v1/system/dept/add', method: 'post', data });
}

export function editDept(data: Dept) {
  return apiClient({ url: '/api/v1/system/dept/edit', method: 'put', data });
}

export function deleteDept(id: number) {
  return apiClient({ url: '/api/v1/system/dept/delete', method: 'delete', data: { id } });
}
