import type { PartnerEyePrefix, PartnerEyeSuffix, PartnerOrder } from '@/api/order/tiantong';
import type { HistoryField } from '../shared/history/timeline';
import { EYE_FORM_LABELS } from './component/orderForm';
import { partnerStatus } from './tiantongModel';

/** One label–value pair of the detail; `key` names the order field it shows. */
export interface DetailField {
  key: string;
  label: string;
  value: string;
  /** Across the list's three columns. */
  wide?: boolean;
}

/** The fourteen parameters of one eye, in display order. */
export const EYE_FIELDS: readonly { key: string; suffix: PartnerEyeSuffix; label: string }[] = [
  { key: 'lensType', suffix: 'LensType', label: '镜片类型' },
  { key: 'flatK', suffix: 'FlatK', label: '平K' },
  { key: 'ac', suffix: 'Ac', label: '配适弧（AC）' },
  { key: 'reduction', suffix: 'Reduction', label: '降幅（D）' },
  { key: 'diameter', suffix: 'Diameter', label: '直径（DIAM）' },
  { key: 'toric', suffix: 'Toric', label: '环曲量（T）' },
  { key: 'jessen', suffix: 'Jessen', label: 'Jessen Factor' },
  { key: 'ozd', suffix: 'Ozd', label: '光学区直径（OZD）' },
  { key: 'rcw', suffix: 'Rcw', label: '反转弧宽度（RCW）' },
  { key: 'rcr', suffix: 'Rcr', label: '反转弧曲率（RCR）' },
  { key: 'deltaAc', suffix: 'DeltaAc', label: '△AC' },
  { key: 'pcw', suffix: 'Pcw', label: '周边弧宽度（PCW）' },
  { key: 'pcr', suffix: 'Pcr', label: '周边弧曲率（PCR）' },
  { key: 'ct', suffix: 'Ct', label: '中心厚度 CT' },
];

// Every value is shown exactly as stored; an absent one leaves its cell empty.
const asStored = (value: unknown) => (value === null || value === undefined ? '' : String(value));

export const exportedText = (order: PartnerOrder) => (order.exported === 1 ? '已导出' : '未导出');

/** "基本信息", in order; the reject reason and the remark only when they are not empty. */
export function basicFields(order: PartnerOrder): DetailField[] {
  const fields: DetailField[] = [
    { key: 'orderId', label: '订单号', value: asStored(order.orderId) },
    { key: 'customerName', label: '客户姓名', value: asStored(order.customerName) },
    { key: 'gender', label: '性别', value: asStored(order.gender) },
    { key: 'age', label: '年龄', value: asStored(order.age) },
    { key: 'phone', label: '手机号', value: asStored(order.phone) },
    { key: 'fittingInstitution', label: '验配机构', value: asStored(order.fittingInstitution) },
    { key: 'directFitting', label: '直发验配机构', value: asStored(order.directFitting) },
    { key: 'carePackage', label: '需要护理包', value: asStored(order.carePackage) },
    { key: 'orderStatus', label: '订单状态', value: partnerStatus(order.orderStatus).text },
    { key: 'deptName', label: '下单部门', value: asStored(order.deptName) },
    { key: 'createTime', label: '下单时间', value: asStored(order.createTime) },
    { key: 'exported', label: '导出状态', value: exportedText(order) },
  ];
  if (order.rejectReason) {
    fields.push({ key: 'rejectReason', label: '驳回原因', value: order.rejectReason, wide: true });
  }
  if (order.notes) fields.push({ key: 'notes', label: '备注', value: order.notes, wide: true });
  return fields;
}

export interface EyeSection {
  prefix: PartnerEyePrefix;
  title: string;
  side: 'right' | 'left';
  fields: DetailField[];
}

/** The sections of the ordered eyes, right eye first. */
export function eyeSections(order: PartnerOrder): EyeSection[] {
  const eyes = [
    { prefix: 'rightEye', ordered: order.hasRightEye === 1, title: '右眼 OD 参数', side: 'right' },
    { prefix: 'leftEye', ordered: order.hasLeftEye === 1, title: '左眼 OS 参数', side: 'left' },
  ] as const;
  return eyes
    .filter((e) => e.ordered)
    .map(({ prefix, title, side }) => ({
      prefix,
      title,
      side,
      fields: EYE_FIELDS.map((f) => ({
        key: f.key,
        label: f.label,
        value: asStored(order[`${prefix}${f.suffix}`]),
      })),
    }));
}

const ordered = (v: unknown) => (v === 1 ? '下单' : '不下单');

/** The order fields the dialog enters, by the dialog's labels, shown as the detail shows them. */
const HISTORY_FIELDS: Record<string, HistoryField> = {
  orderId: { label: '订单号', text: asStored },
  customerName: { label: '客户姓名', text: asStored },
  phone: { label: '手机号', text: asStored },
  gender: { label: '性别', text: asStored },
  age: { label: '年龄', text: asStored },
  fittingInstitution: { label: '验配机构', text: asStored },
  notes: { label: '备注', text: asStored },
  hasRightEye: { label: '下单眼别（右眼）', text: ordered },
  hasLeftEye: { label: '下单眼别（左眼）', text: ordered },
  ...Object.fromEntries(
    (
      [
        ['rightEye', '右眼'],
        ['leftEye', '左眼'],
      ] as const
    ).flatMap(([prefix, name]) =>
      EYE_FIELDS.map((f) => [
        `${prefix}${f.suffix}`,
        {
          label: `${name} ${EYE_FORM_LABELS[f.key as keyof typeof EYE_FORM_LABELS]}`,
          text: asStored,
        },
      ]),
    ),
  ),
};

export function partnerHistoryField(field: string): HistoryField | undefined {
  return HISTORY_FIELDS[field];
}
