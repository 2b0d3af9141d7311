import { apiClient } from '@/utils/request';
import type {
  ExportOrdersBody,
  OrderActionKey,
  OrderHistoryData,
  OrderListData,
  SetOrderStatusBody,
} from './common';
import type { OverdueStage, Shipment } from './shipments';

/** The per-eye parameters; each eye's keys are `rightEye` or `leftEye` followed by these. */
export const EYE_FIELD_SUFFIXES = [
  'Sphere',
  'Cylinder',
  'Axis',
  'Pd',
  'Ph',
  'Add',
  'Channel',
  'Prism',
  'Param',
] as const;
export type EyeFieldSuffix = (typeof EYE_FIELD_SUFFIXES)[number];
export type EyePrefix = 'rightEye' | 'leftEye';
export type EyeFieldKey = `${EyePrefix}${EyeFieldSuffix}`;

/** An eye value: numbers for the dioptres and distances, texts for the rest; null when the
 * eye is not ordered, absent when never given. */
export type EyeValue = number | string | null | undefined;

/**
 * One custom lens order for one customer and one product series, covering one or both eyes.
 * The eye flags are written as booleans and delivered by the list as 1 or 0; likewise
 * `exported`.
 */
export type CustomOrder = {
  id?: number;
  orderId?: string;
  productName?: string;
  productSeries?: string;
  refractiveIndex?: number;
  shippingAddress?: string;
  contactPerson?: string;
  phone?: string;
  deptId?: number;
  deptName?: string;
  customerName?: string;
  hasRightEye?: boolean | number;
  hasLeftEye?: boolean | number;
  notes?: string;
  createTime?: string;
  modifyTime?: string;
  orderStatus?: string;
  exported?: boolean | number;
  shipment?: Shipment | null;
  overdue?: OverdueStage | null;
  rejectReason?: string;
  actions?: OrderActionKey[];
  /** Adding only: the key of the earlier order this one was started from (再次下单). */
  fromId?: number | null;
} & { [K in EyeFieldKey]?: EyeValue };

/** The list query as the list view holds it and sends it whole. */
export interface CustomListQuery {
  pageNum: number;
  pageSize: number;
  customerName: string;
  deptName: string;
  phone: string;
  productName: string;
  orderStatus: string;
  exported?: number;
  shipState?: string;
  dateRange?: string[];
  startDate?: string;
  endDate?: string;
}

export interface CustomPreadd {
  orderId?: string;
  shippingAddress?: string;
  phone?: string;
  contactPerson?: string;
}

export function listCustomOrders(params: CustomListQuery) {
  return apiClient<OrderListData<CustomOrder>>({
    url: '/api/v1/order/custom/list',
    method: 'get',
    params,
  });
}

/** A fresh order number and the store's proposals of address, phone and contact person. */
export function preaddCustomOrder() {
  return apiClient<CustomPreadd>({ url: '/api/v1/order/custom/preadd', method: 'get' });
}

export function addCustomOrder(data: CustomOrder) {
  return apiClient({ url: '/api/v1/order/custom/add', method: 'post', data });
}

export function editCustomOrder(data: CustomOrder) {
  return apiClient({ url: '/api/v1/order/custom/edit', method: 'put', data });
}

/** Marks the orders exported. */
export function exportCustomOrders(data: ExportOrdersBody) {
  return apiClient({ url: '/api/v1/order/custom/export', method: 'put', data });
}

/** Confirms, rejects (with `rejectReason`), resubmits or deletes one order. */
export function setCustomOrderStatus(data: SetOrderStatusBody) {
  return apiClient({ url: '/api/v1/order/custom/setStatus', method: 'put', data });
}

/** Every event of one order, oldest first. */
export function customOrderHistory(id: number) {
  return apiClient<OrderHistoryData>({
    url: '/api/v1/order/custom/history',
    method: 'get',
    params: { id },
  });
}
