import apiClient from '@/utils/request';
import type { UserRecord } from '@/types/menu';

export interface PersonalUser {
  userNickname: string;
  userEmail: string;
  describe: string;
  mobile: string;
  sex: number | string;
  remark: string;
  avatar: string;
  lastLoginIp: string;
  lastLoginTime: string;
}

export interface PersonalInfo {
  user: PersonalUser;
  deptName: string;
  roles: string[];
}

export interface PersonalForm {
  nickname: string;
  userEmail: string;
  describe: string;
  mobile: string;
  sex: string;
  remark: string;
  avatar: string;
  lastLoginIp: string;
  lastLoginTime: string;
}

export function getPersonalInfo() {
  return apiClient<PersonalInfo>({ url: '/api/v1/system/personal/getPersonalInfo', method: 'get' });
}

/** Saves the user's own data; the server answers with a new token and the user record. */
export function editPersonal(data: PersonalForm) {
  return apiClient<{ userInfo: UserRecord; token: string }>({
    url: '/api/v1/system/personal/edit',
    method: 'put',
    data,
  });
}

export function resetPersonalPwd(data: { oldPassword: string; password: string }) {
  return apiClient({ url: '/api/v1/system/personal/resetPwd', method: 'put', data });
}

/** Where the avatar picture is posted (a plain multipart upload with the token as a field). */
export function avatarUploadUrl(): string {
  return `${import.meta.env.VITE_API_BASE_URL}/api/v1/system/upload/singleImg`;
}
