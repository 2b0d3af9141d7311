import apiClient from '@/utils/request';

/** A department of the tree beside the user list. */
export interface DeptNode {
  deptId: number;
  deptName: string;
  children?: DeptNode[];
  [key: string]: unknown;
}

export interface UserRow {
  id: number;
  userName: string;
  userNickname: string;
  dept?: { deptId?: number; deptName?: string };
  roleInfo?: { id?: number; name: string }[];
  mobile: string;
  userStatus: number;
  createdAt: string;
}

export interface UserQuery {
  pageNum: number;
  pageSize: number;
  deptId: number | string;
  mobile: string;
  status: number | string;
  keyWords: string;
  dateRange: string[];
}

export interface StoredUser {
  id: number;
  deptId: number;
  userName: string;
  userNickname: string;
  mobile: string;
  userEmail: string;
  sex: string | number;
  userStatus: number;
  remark: string;
  isAdmin: number;
}

/** The body of add and edit. */
export interface UserForm {
  userId: number;
  deptId: number;
  userName: string;
  nickName: string;
  password: string;
  mobile: string;
  email: string;
  emailCode: string;
  operatorCode: string;
  sex: string;
  status: number;
  remark: string;
  postIds: number[];
  roleIds: number[];
  isAdmin: number;
}

export function getUserList(params: UserQuery) {
  return apiClient<{ userList?: UserRow[]; total: number }>({
    url: '/api/v1/system/user/list',
    method: 'get',
    params,
  });
}

export function getDeptTree() {
  return apiClient<{ deps?: DeptNode[] }>({ url: '/api/v1/system/dept/treeSelect', method: 'get' });
}

export function getUserParams() {
  return apiClient<{
    roleList?: { id: number; name: string }[];
    posts?: { postId: number; postName: string }[];
  }>({ url: '/api/v1/system/user/params', method: 'get' });
}

export function getEditUser(id: number) {
  return apiClient<{ user: StoredUser; checkedPosts?: number[]; checkedRoleIds?: number[] }>({
    url: '/api/v1/system/user/getEdit',
    method: 'get',
    params: { id },
  });
}

export function addUser(data: UserForm) {
  return apiClient({ url: '/api/v1/system/user/add', method: 'post', data });
}

export function editUser(data: UserForm) {
  return apiClient({ url: '/api/v1/system/user/edit', method: 'put', data });
}

export function deleteUsers(ids: number[]) {
  return apiClient({ url: '/api/v1/system/user/delete', method: 'delete', data: { ids } });
}

export function resetUserPwd(userId: number, password: string) {
  return apiClient({
    url: '/api/v1/system/user/resetPwd',
    method: 'put',
    data: { userId, password },
  });
}

export function setUserStatus(userId: number, status: number) {
  return apiClient({
    url: '/api/v1/system/user/setStatus',
    method: 'put',
    data: { userId, status },
  });
}

/** An empty address mails the code to the signed-in operator's own address. */
export function sendVerifyCode(email: string) {
  return apiClient({ url: '/api/v1/system/user/sendVerifyCode', method: 'post', data: { email } });
}
