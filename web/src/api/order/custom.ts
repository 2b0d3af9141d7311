import type { OrderAttachment } from './attachments';
import type { OrderActionKey } from './common';
import { orderOperations } from './operations';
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
  /** List rows: how many files the order carries. */
  attachmentCount?: number;
  /** The form only: the files chosen (uploaded already). */
  attachments?: OrderAttachment[];
  /** Adding: the uploads the new order takes. */
  attachmentIds?: number[];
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
  /** The edition of the order's values: raised by every edit; an edit names the one it was made on. */
  revision?: number;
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

const custom = orderOperations<CustomOrder, CustomListQuery, CustomPreadd>('custom');

export const listCustomOrders = custom.list;
export const preaddCustomOrder = custom.preadd;
export const addCustomOrder = custom.add;
export const editCustomOrder = custom.edit;
export const exportCustomOrders = custom.export;
export const setCustomOrderStatus = custom.setStatus;
export const customOrderHistory = custom.history;
