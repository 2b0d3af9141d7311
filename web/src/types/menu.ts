import type { RouteComponent, RouteRecordRaw } from 'vue-router';

/** Display and behaviour settings of a menu entry; flags are tested for truth. */
export interface MenuMeta {
  title?: string;
  icon?: string;
  isHide?: boolean | number;
  isKeepAlive?: boolean | number;
  isAffix?: boolean | number;
  isLink?: string;
  isIframe?: boolean | number;
  isDynamic?: boolean;
  isDynamicPath?: string;
  [key: string]: unknown;
}

/** One entry of the server's menu tree; `component` names a view by its source path. */
export interface MenuRecord {
  path: string;
  name: string;
  component?: string;
  redirect?: string;
  meta: MenuMeta;
  children?: MenuRecord[];
}

/** A menu entry after preparation: its component is a loadable view (or none). */
export type AppRoute = RouteRecordRaw & {
  name?: string;
  meta?: MenuMeta;
  children?: AppRoute[];
  component?: RouteComponent | (() => Promise<unknown>);
};

/** The signed-in user as the server delivers it. */
export interface UserRecord {
  id: number;
  userName: string;
  userNickname: string;
  avatar: string;
  roles: string[];
  time: number;
  authBtnList: string[];
  [key: string]: unknown;
}
