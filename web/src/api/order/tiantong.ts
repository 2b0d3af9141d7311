import { apiClient } from '@/utils/request';
import type { OrderAttachment } from './attachments';
import type { ExportOrdersBody, OrderActionKey } from './common';
import { orderOperations } from './operations';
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
  /** List rows: how many files the order carries. */
  attachmentCount?: number;
  /** The form only: the files chosen (uploaded already). */
  attachments?: OrderAttachment[];
  /** Adding: the uploads the new order takes. */
  attachmentIds?: number[];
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
  /** The edition of the order's values: raised by every edit; an edit names the one it was made on. */
  revision?: number;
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

const tiantong = orderOperations<PartnerOrder, PartnerListQuery, PartnerPreadd>('tiantong');

export const listPartnerOrders = tiantong.list;
export const preaddPartnerOrder = tiantong.preadd;
export const addPartnerOrder = tiantong.add;
export const editPartnerOrder = tiantong.edit;
export const exportPartnerOrders = tiantong.export;
export const setPartnerOrderStatus = tiantong.setStatus;
export const partnerOrderHistory = tiantong.history;

/** Partner orders alone are deleted by an operation of their own. */
export function deletePartnerOrders(data: ExportOrdersBody) {
  return apiClient({ url: '/api/v1/order/tiantong/delete', method: 'delete', data });
}
