import { apiClient } from '@/utils/request';
import type {
  ExportOrdersBody,
  OrderActionKey,
  OrderHistoryData,
  OrderListData,
  SetOrderStatusBody,
} from './common';
import type { OverdueStage, Shipment } from './shipments';

/** Parameters each ordered eye carries; the wire key is `rightEye`/`leftEye` + suffix. */
export const PARTNER_EYE_SUFFIXES = [
  'LensType',
  'Ac',
  'Reduction',
  'Diameter',
  'Toric',
  'Jessen',
  'Ozd',
  'Rcw',
  'Rcr',
  'DeltaAc',
  'Pcw',
  'Pcr',
  'FlatK',
  'Ct',
] as const;
export type PartnerEyeSuffix = (typeof PARTNER_EYE_SUFFIXES)[number];
export type PartnerEyePrefix = 'rightEye' | 'leftEye';
export type PartnerEyeKey = `${PartnerEyePrefix}${PartnerEyeSuffix}`;

/** One order for one customer, covering one or both eyes. Lens values are option texts. */
export type PartnerOrder = {
  id?: number;
  orderId?: string;
  customerName?: string;
  phone?: string;
  gender?: string;
  age?: number | null;
  fittingInstitution?: string;
  directFitting?: string;
  carePackage?: string;
  notes?: string;
  hasRightEye?: number;
  hasLeftEye?: number;
  orderStatus?: string;
  exported?: number;
  shipment?: Shipment | null;
  overdue?: OverdueStage | null;
  rejectReason?: string;
  deptName?: string;
  createTime?: string;
  actions?: OrderActionKey[];
  /** Adding only: the key of the earlier order this one was started from (再次下单). */
  fromId?: number | null;
} & { [K in PartnerEyeKey]?: string | null };

/** List query as the list view holds it; unset filters stay out of the request. */
export interface PartnerListQuery {
  pageNum: number;
  pageSize: number;
  customerName?: string;
  phone?: string;
  lensType?: string;
  orderStatus?: string;
  exported?: number;
  shipState?: string;
  dateRange?: string[];
  startDate?: string;
  endDate?: string;
}

export interface PartnerPreadd {
  orderId?: string;
  fittingInstitution?: string;
}

export function listPartnerOrders(params: PartnerListQuery) {
  return apiClient<OrderListData<PartnerOrder>>({
    url: '/api/v1/order/tiantong/list',
    method: 'get',
    params,
  });
}

/** A fresh partner order number and the caller's fitting institution. */
export function preaddPartnerOrder() {
  return apiClient<PartnerPreadd>({ url: '/api/v1/order/tiantong/preadd', method: 'get' });
}

export function addPartnerOrder(data: PartnerOrder) {
  return apiClient({ url: '/api/v1/order/tiantong/add', method: 'post', data });
}

export function editPartnerOrder(data: PartnerOrder) {
  return apiClient({ url: '/api/v1/order/tiantong/edit', method: 'put', data });
}

export function deletePartnerOrders(data: ExportOrdersBody) {
  return apiClient({ url: '/api/v1/order/tiantong/delete', method: 'delete', data });
}

export function exportPartnerOrders(data: ExportOrdersBody) {
  return apiClient({ url: '/api/v1/order/tiantong/export', method: 'put', data });
}

export function setPartnerOrderStatus(data: SetOrderStatusBody) {
  return apiClient({ url: '/api/v1/order/tiantong/setStatus', method: 'put', data });
}

/** Every event of one order, oldest first. */
export function partnerOrderHistory(id: number) {
  return apiClient<OrderHistoryData>({
    url: '/api/v1/order/tiantong/history',
    method: 'get',
    params: { id },
  });
}
