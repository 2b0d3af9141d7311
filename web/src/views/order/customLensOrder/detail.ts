import type { CustomOrder, EyePrefix } from '@/api/order/custom';
import type { HistoryField } from '../shared/history/timeline';
import { statusTag } from './customModel';
import { EYE_CONTROLS } from './form/customForm';
import { readNumber, signedText } from './signed';

const isEmpty = (v: unknown) => v === null || v === undefined || v === '';

/** Signed display of the detail: "-" when there is no value. */
export function signedDetail(value: unknown): string {
  const n = isEmpty(value) ? null : readNumber(value);
  return n === null ? '-' : signedText(n);
}

/** An axis of 0 means none was given. */
export function axisDetail(value: unknown): string {
  return isEmpty(value) || value === 0 || value === '0' ? '-' : String(value);
}

export function textOr(value: unknown, fallback: string): string {
  return isEmpty(value) ? fallback : String(value);
}

/** One label–value pair of the detail; `key` names the order field it shows. */
export interface DetailField {
  key: string;
  label: string;
  value: string;
}

// Values the detail shows as delivered: nothing for a missing one.
const asDelivered = (value: unknown) =>
  value === null || value === undefined ? '' : String(value);

/** "订单基本信息", in order; the status's value is its text, drawn as a tag by the view. */
export function basicFields(order: CustomOrder): DetailField[] {
  return [
    { key: 'orderId', label: '订单号', value: asDelivered(order.orderId) },
    { key: 'orderStatus', label: '订单状态', value: statusTag(order.orderStatus).text },
    { key: 'customerName', label: '客户姓名', value: asDelivered(order.customerName) },
    { key: 'phone', label: '联系电话', value: asDelivered(order.phone) },
    { key: 'deptName', label: '加盟店', value: asDelivered(order.deptName) },
    { key: 'productName', label: '产品名称', value: textOr(order.productName, '-') },
    { key: 'productSeries', label: '产品系列', value: asDelivered(order.productSeries) },
    { key: 'refractiveIndex', label: '折射率', value: asDelivered(order.refractiveIndex) },
    { key: 'shippingAddress', label: '收件地址', value: asDelivered(order.shippingAddress) },
    { key: 'contactPerson', label: '联系人', value: asDelivered(order.contactPerson) },
    { key: 'createTime', label: '创建时间', value: asDelivered(order.createTime) },
    { key: 'notes', label: '备注', value: textOr(order.notes, '无') },
  ];
}

export interface EyeCard {
  prefix: EyePrefix;
  name: string;
  ordered: boolean;
  /** "右眼参数", followed by " (未下单)" when that eye is not ordered. */
  title: string;
  /** The nine parameters of an ordered eye; the one "状态" item of an eye not ordered. */
  items: DetailField[];
}

/** The two eye cards, right eye first. */
export function eyeCards(order: CustomOrder): EyeCard[] {
  return (
    [
      { prefix: 'rightEye', name: '右眼', flag: order.hasRightEye },
      { prefix: 'leftEye', name: '左眼', flag: order.hasLeftEye },
    ] as { prefix: EyePrefix; name: string; flag: unknown }[]
  ).map(({ prefix, name, flag }) => {
    const v = (suffix: string) => order[`${prefix}${suffix}` as keyof CustomOrder];
    const field = (suffix: string, label: string, value: string) => ({
      key: `${prefix}${suffix}`,
      label,
      value,
    });
    const ordered = !!flag;
    return {
      prefix,
      name,
      ordered,
      title: `${name}参数${ordered ? '' : ' (未下单)'}`,
      items: ordered
        ? [
            field('Sphere', '球镜(SPH)', signedDetail(v('Sphere'))),
            field('Cylinder', '柱镜(CYL)', signedDetail(v('Cylinder'))),
            field('Axis', '轴向(AXIS)', axisDetail(v('Axis'))),
            field('Pd', '瞳距(PD)', textOr(v('Pd'), '')),
            field('Ph', '瞳高(PH)', textOr(v('Ph'), '')),
            field('Add', 'ADD值', signedDetail(v('Add'))),
            field('Channel', '通道', textOr(v('Channel'), '-')),
            field('Prism', '棱镜', textOr(v('Prism'), '-')),
            field('Param', '其他参数', textOr(v('Param'), '-')),
          ]
        : [{ key: 'status', label: '状态', value: `${name}未下单` }],
    };
  });
}

const EYE_NAME: Record<EyePrefix, string> = { rightEye: '右眼', leftEye: '左眼' };
const SIGNED_SUFFIXES = new Set(['Sphere', 'Cylinder', 'Add']);
const included = (v: unknown) => (v === 1 || v === true ? '包含' : '不包含');

/** The order fields the form enters, by the form's labels, shown as the detail shows them. */
const HISTORY_FIELDS: Record<string, HistoryField> = {
  orderId: { label: '订单号', text: asDelivered },
  productName: { label: '产品名称', text: asDelivered },
  customerName: { label: '客户姓名', text: asDelivered },
  phone: { label: '联系电话', text: asDelivered },
  productSeries: { label: '产品系列', text: asDelivered },
  refractiveIndex: { label: '折射率', text: asDelivered },
  shippingAddress: { label: '收件地址', text: asDelivered },
  contactPerson: { label: '联系人', text: asDelivered },
  hasRightEye: { label: '包含右眼', text: included },
  hasLeftEye: { label: '包含左眼', text: included },
  notes: { label: '备注', text: (v) => textOr(v, '无') },
  ...Object.fromEntries(
    (['rightEye', 'leftEye'] as const).flatMap((prefix) =>
      EYE_CONTROLS.map((c) => [
        `${prefix}${c.suffix}`,
        {
          label: `${EYE_NAME[prefix]}${c.label}`,
          text: SIGNED_SUFFIXES.has(c.suffix)
            ? signedDetail
            : c.suffix === 'Axis'
              ? axisDetail
              : (v: unknown) => textOr(v, '-'),
        },
      ]),
    ),
  ),
};

export function customHistoryField(field: string): HistoryField | undefined {
  return HISTORY_FIELDS[field];
}
