import type { OrderAttachment } from './attachments';
import type { OrderActionKey } from './common';
import { orderOperations } from './operations';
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
  /** The edition of the order's values: raised by every edit; an edit names the one it was made on. */
  revision?: number;
  actions?: OrderActionKey[];
  /** Adding only: the key of the earlier order this one was started from (再次下单). */
  fromId?: number | null;
  /** List rows: how many files the order carries. */
  attachmentCount?: number;
  /** The form only: the files chosen (uploaded already); sent as `attachmentIds` when adding. */
  attachments?: OrderAttachment[];
  /** Adding only: the uploads the new order takes. */
  attachmentIds?: number[];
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

const okglass = orderOperations<OkglassOrder, OkglassListQuery, OkglassPreadd>('okglass');

export const listOkglassOrders = okglass.list;
export const preaddOkglassOrder = okglass.preadd;
export const createOkglassOrder = okglass.add;
export const editOkglassOrder = okglass.edit;
export const exportOkglassOrders = okglass.export;
export const setOkglassOrderStatus = okglass.setStatus;
export const okglassOrderHistory = okglass.history;
