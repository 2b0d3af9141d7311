import apiClient from '@/utils/request';
import type { MenuRecord } from '@/types/menu';

export interface UserMenus {
  menuList: MenuRecord[];
  permissions: string[];
}

/** The signed-in user's menu tree and permission strings. */
export function getUserMenus() {
  return apiClient<UserMenus>({ url: '/api/v1/system/user/getUserMenus', method: 'get' });
}
