import type { OkglassOrder } from '@/api/order/okglass';
import type { HistoryField } from '../../shared/history/timeline';
import type { ButtonType } from '../../shared/orderActions';

export function showText(v: unknown): string {
  return v === undefined || v === null || v === '' ? '-' : String(v);
}

/** An age of 0 means "not given" on the detail page. */
export function showAge(v: unknown): string {
  return v === undefined || v === null || v === '' || v === 0 ? '-' : String(v);
}

export function showNumber(v: unknown): string {
  if (v === undefined || v === null || v === '') return '-';
  const n = Number(v);
  return Number.isNaN(n) ? '-' : n.toFixed(2);
}

export function eyeText(eye: unknown): string {
  return eye === 'R' ? '右眼' : eye === 'L' ? '左眼' : '-';
}

/** "高定片" keeps the default tag; every other lens type is shown in success colour. */
export function lensTypeTag(lensType: unknown): ButtonType | undefined {
  return lensType === '高定片' ? undefined : 'success';
}

export type DetailKey = keyof OkglassOrder & string;

export interface DetailItem {
  key: DetailKey;
  label: string;
  kind: 'text' | 'age' | 'number' | 'eye' | 'afd' | 'lensType' | 'notes';
}

const item = (key: DetailKey, label: string, kind: DetailItem['kind']): DetailItem => ({
  key,
  label,
  kind,
});

export const BASIC_ITEMS: DetailItem[] = [
  item('customerName', '姓名', 'text'),
  item('age', '年龄', 'age'),
  item('phone', '联系电话', 'text'),
  item('contactPerson', '联系人', 'text'),
  item('eyeSide', '眼别', 'eye'),
  item('shippingAddress', '收件地址', 'text'),
];

export const PRESCRIPTION_ITEMS: DetailItem[] = [
  item('sphere', '球镜(SPH)', 'number'),
  item('cylinder', '散光(CYL)', 'number'),
  item('axis', '轴位(AXIS)', 'number'),
  item('horizontalCurvature', '水平曲率', 'number'),
  item('verticalCurvature', '垂直曲率', 'number'),
  item('cornealDiameter', '角膜直径', 'number'),
];

export const LENS_ITEMS: DetailItem[] = [
  item('fk3Mm', '3mmFK值', 'number'),
  item('reduction', '降幅', 'number'),
  item('positioningArc', '定位弧', 'number'),
  item('orderDiameter', '订片直径', 'number'),
  item('overcorrection', '过矫值', 'number'),
  item('backVertexPower', '后顶焦度', 'number'),
  item('toricAmount', '环曲量', 'number'),
];

export const ADJUSTMENT_ITEMS: DetailItem[] = (
  [
    ['ozd', 'OZD'],
    ['bcr', 'BCR'],
    ['rcw', 'RCW'],
    ['rcr', 'RCR'],
    ['acw', 'ACW'],
    ['acr', 'ACR'],
    ['deltaAc', 'ΔAC'],
    ['pcw', 'PCW'],
    ['pcr', 'PCR'],
  ] as [DetailKey, string][]
).map(([key, label]) => item(key, label, 'number'));

export const OTHER_ITEMS: DetailItem[] = [
  item('afdInfo', 'AFD', 'afd'),
  item('lensType', '定片类型', 'lensType'),
  item('notes', '备注', 'notes'),
];

/** Plain-text value of an item; tags and boxes are drawn by the layout around this text. */
export function itemText(order: OkglassOrder, it: DetailItem): string {
  const v = order[it.key];
  switch (it.kind) {
    case 'age':
      return showAge(v);
    case 'number':
      return showNumber(v);
    case 'eye':
      return eyeText(v);
    case 'afd':
      return v === undefined || v === null ? '' : String(v);
    case 'notes':
      return v ? String(v) : '无备注';
    default:
      return showText(v);
  }
}

export interface DetailDesign {
  heading: string;
  eyeTags: { R: ButtonType; L: ButtonType };
  prescription: DetailItem[];
  lens: DetailItem[];
  adjustment: boolean;
  other: DetailItem[];
  otherColumns: number;
}

const without = (items: DetailItem[], key: DetailKey) => items.filter((i) => i.key !== key);

export const DETAIL_DESIGNS: Record<'afd' | 'high' | 'norm', DetailDesign> = {
  afd: {
    heading: 'AFD订单详情',
    eyeTags: { R: 'success', L: 'primary' },
    prescription: without(PRESCRIPTION_ITEMS, 'horizontalCurvature'),
    lens: LENS_ITEMS,
    adjustment: true,
    other: OTHER_ITEMS,
    otherColumns: 3,
  },
  high: {
    heading: '高定订单详情',
    eyeTags: { R: 'primary', L: 'success' },
    prescription: PRESCRIPTION_ITEMS,
    lens: without(LENS_ITEMS, 'fk3Mm'),
    adjustment: true,
    other: without(OTHER_ITEMS, 'afdInfo'),
    otherColumns: 2,
  },
  norm: {
    heading: '标定订单详情',
    eyeTags: { R: 'primary', L: 'success' },
    prescription: PRESCRIPTION_ITEMS,
    lens: without(LENS_ITEMS, 'fk3Mm'),
    adjustment: false,
    other: without(OTHER_ITEMS, 'afdInfo'),
    otherColumns: 10,
  },
};

export interface DetailCard {
  title: string;
  items: DetailItem[];
  columns: number;
}

/** The cards of a design's detail, top to bottom (the reject reason's card aside). */
export function detailCards(design: DetailDesign): DetailCard[] {
  return [
    { title: '基本信息', items: BASIC_ITEMS, columns: 10 },
    { title: '处方参数', items: design.prescription, columns: 10 },
    { title: '订镜参数', items: design.lens, columns: 10 },
    ...(design.adjustment ? [{ title: '定制调整', items: ADJUSTMENT_ITEMS, columns: 6 }] : []),
    { title: '其他信息', items: design.other, columns: design.otherColumns },
  ];
}

/** The reject reason's text while the order is rejected; null in every other status. */
export function rejectReasonText(order: OkglassOrder): string | null {
  return order.orderStatus === 'rejected' ? order.rejectReason || '无具体原因说明' : null;
}

const HISTORY_ITEMS: DetailItem[] = [
  ...BASIC_ITEMS,
  ...PRESCRIPTION_ITEMS,
  ...LENS_ITEMS,
  ...ADJUSTMENT_ITEMS,
  ...OTHER_ITEMS,
];

/** A field of the timeline's changes: the label and format of its detail item. */
export function okglassHistoryField(field: string): HistoryField | undefined {
  if (field === 'orderId') return { label: '订单号', text: showText };
  const it = HISTORY_ITEMS.find((i) => i.key === field);
  return it && { label: it.label, text: (v) => itemText({ [it.key]: v } as OkglassOrder, it) };
}
