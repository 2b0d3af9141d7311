import apiClient from '@/utils/request';

export interface OnlineSession {
  id: number;
  uuid: string;
  userName: string;
  ip: string;
  explorer: string;
  os: string;
  createTime: string;
}

export interface OnlineQuery {
  ipaddr: string;
  userName: string;
  pageNum: number;
  pageSize: number;
}

export interface LoginRecord {
  infoId: number;
  loginName: string;
  ipaddr: string;
  loginLocation: string;
  browser: string;
  os: string;
  status: number | string;
  msg: string;
  loginTime: string;
  module: string;
}

export interface LoginLogQuery {
  pageNum: number;
  pageSize: number;
  dateRange: string[];
  status: string;
  ipaddr: string;
  loginLocation: string;
  userName: string;
}

export interface OperRecord {
  operId: number;
  title: string;
  method: string;
  requestMethod: string;
  operName: string;
  deptName: string;
  operUrl: string;
  operIp: string;
  operLocation: string;
  operParam: string;
  errorMsg: string;
  status: number;
  operTime: string | number;
}

/** Paging and, only when set, the filters of the operation log. */
export interface OperLogQuery {
  pageNum: number;
  pageSize: number;
  title?: string;
  requestMethod?: string;
  operName?: string;
  dateRange?: string[];
}

export interface DiskUsage {
  path: string;
  fstype: string;
  total: number;
  free: number;
  used: number;
  usedPercent: number;
}

export interface ServerStatus {
  sysOsName: string;
  sysOsArch: string;
  sysComputerName: string;
  sysComputerIp: string;
  goVersion: string;
  goStartTime: string;
  goRunTime: number;
  cpuNum: number;
  cpuUsed: number;
  cpuAvg5: number;
  cpuAvg15: number;
  memTotal: number;
  memUsed: number;
  memFree: number;
  goUsed: number;
  memUsage: number;
  diskList: DiskUsage[];
}

export function getOnlineList(params: OnlineQuery) {
  return apiClient<{ list?: OnlineSession[]; total: number }>({
    url: '/api/v1/system/online/list',
    method: 'get',
    params,
  });
}

export function forceLogout(ids: number[]) {
  return apiClient({ url: '/api/v1/system/online/forceLogout', method: 'delete', data: { ids } });
}

export function getLoginLogList(params: LoginLogQuery) {
  return apiClient<{ list?: LoginRecord[]; total: number }>({
    url: '/api/v1/system/loginLog/list',
    method: 'get',
    params,
  });
}

/** Deletes sign-in records; the keys travel in the query, not the body. */
export function deleteLoginLog(ids: number[]) {
  return apiClient({ url: '/api/v1/system/loginLog/delete', method: 'delete', params: { ids } });
}

export function clearLoginLog() {
  return apiClient({ url: '/api/v1/system/loginLog/clear', method: 'delete' });
}

export function getOperLogList(params: OperLogQuery) {
  return apiClient<{ list?: OperRecord[]; total: number }>({
    url: '/api/v1/system/operLog/list',
    method: 'get',
    params,
  });
}

export function getOperLog(operId: number) {
  return apiClient<OperRecord>({
    url: '/api/v1/system/operLog/get',
    method: 'get',
    params: { operId: String(operId) },
  });
}

export function deleteOperLog(operIds: number[]) {
  return apiClient({ url: '/api/v1/system/operLog/delete', method: 'delete', data: { operIds } });
}

export function clearOperLog() {
  return apiClient({ url: '/api/v1/system/operLog/clear', method: 'delete' });
}

export function getServerStatus() {
  return apiClient<ServerStatus>({ url: '/api/v1/system/monitor/server', method: 'get' });
}

export function removeCache() {
  return apiClient({ url: '/api/v1/system/cache/remove', method: 'delete' });
}
