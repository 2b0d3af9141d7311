import { apiClient } from '@/utils/request';
import type {
  ExportOrdersBody,
  OrderActionKey,
  OrderHistoryData,
  OrderListData,
  SetOrderStatusBody,
} from './common';
import type { OverdueStage, Shipment } from './shipments';

export type OkglassDesign = 'afd' | 'high' | 'norm';

export type OkglassStatus = 'pending' | 'confirmed' | 'rejected' | 'completed' | 'deleted';

/**
 * Lens values travel as JSON numbers. A value never given stays absent (undefined); one the
 * user emptied is null, so the server can tell "untouched" from "cleared".
 */
export type LensNumber = number | null | undefined;

export const OKGLASS_LENS_FIELDS = [
  'sphere',
  'cylinder',
  'axis',
  'horizontalCurvature',
  'verticalCurvature',
  'cornealDiameter',
  'fk3Mm',
  'reduction',
  'positioningArc',
  'orderDiameter',
  'overcorrection',
  'backVertexPower',
  'toricAmount',
  'ozd',
  'bcr',
  'rcw',
  'rcr',
  'acw',
  'acr',
  'deltaAc',
  'pcw',
  'pcr',
] as const;

export type OkglassLensField = (typeof OKGLASS_LENS_FIELDS)[number];

export type OkglassOrder = {
  id?: number;
  orderId?: string;
  shippingAddress?: string;
  contactPerson?: string;
  phone?: string;
  createTime?: string;
  orderType?: string;
  deptName?: string;
  customerName?: string;
  age?: LensNumber;
  eyeSide?: string;
  afdInfo?: string;
  lensType?: string;
  notes?: string;
  orderStatus?: string;
  rejectReason?: string;
  exported?: number;
  shipment?: Shipment | null;
  overdue?: OverdueStage | null;
  actions?: OrderActionKey[];
  /** Adding only: the key of the earlier order this one was started from (再次下单). */
  fromId?: number | null;
  orderDate?: string;
} & { [K in OkglassLensField]?: LensNumber };

/** List query as the list view holds it; dates are texts there and instants in the export. */
export interface OkglassListQuery {
  pageNum: number;
  pageSize: number;
  customerName?: string;
  deptName?: string;
  phone?: string;
  orderType?: string;
  orderStatus?: string;
  exported?: number;
  shipState?: string;
  dateRange?: string[];
  startDate?: string | Date;
  endDate?: string | Date;
  sortField?: string;
  sortOrder?: string;
}

export interface OkglassPreadd {
  orderId?: string;
  shippingAddress?: string;
}

export function listOkglassOrders(params: OkglassListQuery) {
  return apiClient<OrderListData<OkglassOrder>>({
    url: '/api/v1/order/okglass/list',
    method: 'get',
    params,
  });
}

export function preaddOkglassOrder() {
  return apiClient<OkglassPreadd>({ url: '/api/v1/order/okglass/preadd', method: 'get' });
}

export function createOkglassOrder(data: OkglassOrder) {
  return apiClient({ url: '/api/v1/order/okglass/add', method: 'post', data });
}

export function editOkglassOrder(data: OkglassOrder) {
  return apiClient({ url: '/api/v1/order/okglass/edit', method: 'put', data });
}

export function exportOkglassOrders(data: ExportOrdersBody) {
  return apiClient({ url: '/api/v1/order/okglass/export', method: 'put', data });
}

export function setOkglassOrderStatus(data: SetOrderStatusBody) {
  return apiClient({ url: '/api/v1/order/okglass/setStatus', method: 'put', data });
}

/** Every event of one order, oldest first. */
export function okglassOrderHistory(id: number) {
  return apiClient<OrderHistoryData>({
    url: '/api/v1/order/okglass/history',
    method: 'get',
    params: { id },
  });
}
