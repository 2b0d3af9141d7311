import apiClient from '@/utils/request';
import type { MenuRecord, UserRecord } from '@/types/menu';

/** What both ways of signing in deliver. */
export interface SignInResult {
  token: string;
  userInfo: UserRecord;
  menuList: MenuRecord[];
  permissions: string[];
}

export interface Captcha {
  img: string;
  key: string;
}

export function getCaptcha() {
  return apiClient<Captcha>({ url: '/api/v1/pub/captcha/get', method: 'get' });
}

export function signIn(data: {
  username: string;
  password: string;
  verifyCode: string;
  verifyKey: string;
}) {
  return apiClient<SignInResult>({ url: '/api/v1/system/login', method: 'post', data });
}

export function sendEmailCode(data: { userName: string; email: string }) {
  return apiClient({ url: '/api/v1/system/login/sendEmailCode', method: 'post', data });
}

export function signInByEmail(data: { userName: string; email: string; code: string }) {
  return apiClient<SignInResult>({ url: '/api/v1/system/login/emailCode', method: 'post', data });
}

export function signOut() {
  return apiClient({ url: '/api/v1/system/logout', method: 'get' });
}
