import apiClient from '@/utils/request';

/** A menu entry as the administration operations deliver it. */
export interface MenuEntry {
  id: number;
  pid: number;
  title: string;
  name: string;
  path: string;
  component: string;
  redirect: string;
  icon: string;
  weigh: number;
  menuType: number;
  isHide: number | string;
  isCached: number;
  isAffix: number;
  isLink: number;
  linkUrl: string;
  isIframe: number;
  children?: MenuEntry[];
}

export interface MenuQuery {
  title: string;
  component: string;
}

/** The body of add and update. */
export interface MenuForm {
  id?: number;
  pid: number;
  menuType: string;
  menuName: string;
  name: string;
  component: string;
  isLink: number;
  menuSort: number;
  path: string;
  redirect: string;
  icon: string;
  roles: number[];
  isHide: string;
  isKeepAlive: number;
  isAffix: number;
  linkUrl: string;
  isIframe: number;
}

export function getMenuList(params: MenuQuery) {
  return apiClient<{ rules?: MenuEntry[] }>({
    url: '/api/v1/system/menu/list',
    method: 'get',
    params,
  });
}

export function getMenuParams() {
  return apiClient<{
    roles?: { id: number; name: string }[];
    menus?: { id: number; pid: number; title: string }[];
  }>({ url: '/api/v1/system/menu/getParams', method: 'get' });
}

export function getMenu(id: number) {
  return apiClient<{ rule: MenuEntry; roleIds?: number[] }>({
    url: '/api/v1/system/menu/get',
    method: 'get',
    params: { id },
  });
}

export function addMenu(data: MenuForm) {
  return apiClient({ url: '/api/v1/system/menu/add', method: 'post', data });
}

export function updateMenu(data: MenuForm) {
  return apiClient({ url: '/api/v1/system/menu/update', method: 'put', data });
}

export function deleteMenu(id: number) {
  return apiClient({ url: '/api/v1/system/menu/delete', method: 'delete', data: { ids: [id] } });
}
