import type { OkglassOrder } from '@/api/order/okglass';
import {
  between,
  isNumber,
  matches,
  quarterStep,
  type Bounds,
  type FieldRule,
} from '../../shared/fieldChecks';

export type FormKey = keyof OkglassOrder & string;

export type FieldSpec =
  | { key: FormKey; label: string; control: 'text'; placeholder?: string; full?: boolean }
  | { key: FormKey; label: string; control: 'textarea'; placeholder: string }
  | { key: FormKey; label: string; control: 'select'; placeholder: string; options: Option[] }
  | { key: FormKey; label: string; control: 'number'; decimals?: number; step: number };

interface Option {
  label: string;
  value: string;
}

const num = (key: FormKey, label: string, decimals: number | undefined, step: number) =>
  ({ key, label, control: 'number', decimals, step }) as const;

/** Every field any design enters, keyed by record field. */
export const FIELDS: Record<string, FieldSpec> = Object.fromEntries(
  (
    [
      { key: 'customerName', label: '姓名', control: 'text', placeholder: '请输入客户姓名' },
      num('age', '年龄', undefined, 1),
      {
        key: 'shippingAddress',
        label: '收件地址',
        control: 'text',
        placeholder: '请输入收件地址',
        full: true,
      },
      { key: 'phone', label: '联系电话', control: 'text', placeholder: '请输入联系电话' },
      { key: 'contactPerson', label: '联系人', control: 'text', placeholder: '请输入联系人' },
      {
        key: 'eyeSide',
        label: '眼别',
        control: 'select',
        placeholder: '请选择眼别',
        options: [
          { label: '右眼', value: 'R' },
          { label: '左眼', value: 'L' },
        ],
      },
      num('sphere', '球镜(SPH)', 2, 0.25),
      num('cylinder', '散光(CYL)', 2, 0.25),
      num('axis', '轴位(AXIS)', undefined, 1),
      num('horizontalCurvature', '水平曲率', 2, 0.1),
      num('verticalCurvature', '垂直曲率', 2, 0.1),
      num('cornealDiameter', '角膜直径', 2, 0.1),
      num('fk3Mm', '3mmFK值', 2, 0.1),
      num('reduction', '降幅', 2, 0.25),
      num('positioningArc', '定位弧', 2, 0.25),
      num('orderDiameter', '订片直径', 1, 0.1),
      num('overcorrection', '过矫值', 2, 0.25),
      num('backVertexPower', '后顶焦度', 2, 0.25),
      num('toricAmount', '环曲量', 2, 0.25),
      num('ozd', 'OZD', 1, 0.1),
      num('bcr', 'BCR', 2, 0.1),
      num('rcw', 'RCW', 2, 0.1),
      num('rcr', 'RCR', 2, 0.1),
      num('acw', 'ACW', 2, 0.1),
      num('acr', 'ACR', 2, 0.1),
      num('deltaAc', 'ΔAC', 2, 0.1),
      num('pcw', 'PCW', 2, 0.1),
      num('pcr', 'PCR', 2, 0.1),
      {
        key: 'afdInfo',
        label: 'AFD',
        control: 'select',
        placeholder: '请选择AFD档位',
        options: ['1档', '2档', '3档', '4档', '5档'].map((v) => ({ label: v, value: v })),
      },
      { key: 'notes', label: '备注', control: 'textarea', placeholder: '请输入备注信息' },
    ] as FieldSpec[]
  ).map((f) => [f.key, f]),
);

export const PRESCRIPTION_FIELDS: FormKey[] = [
  'sphere',
  'cylinder',
  'axis',
  'horizontalCurvature',
  'verticalCurvature',
  'cornealDiameter',
];
export const LENS_FIELDS: FormKey[] = [
  'reduction',
  'positioningArc',
  'orderDiameter',
  'overcorrection',
  'backVertexPower',
  'toricAmount',
];
export const ADJUSTMENT_FIELDS: FormKey[] = [
  'ozd',
  'bcr',
  'rcw',
  'rcr',
  'acw',
  'acr',
  'deltaAc',
  'pcw',
  'pcr',
];
export const BASIC_FIELDS: FormKey[] = [
  'customerName',
  'age',
  'shippingAddress',
  'phone',
  'contactPerson',
  'eyeSide',
];

const validNumber = isNumber('请输入有效的数值');
const plainNumber: FieldRule = { checks: [validNumber] };

/** Field rules of the AFD design; the other designs take subsets and variations of these. */
export const AFD_RULES: Partial<Record<FormKey, FieldRule>> = {
  customerName: { required: '客户姓名不能为空' },
  age: { required: '年龄不能为空', checks: [between(0, 120, '年龄必须在0到120之间')] },
  phone: {
    required: '联系电话不能为空',
    checks: [matches(/^1[3-9]\d{9}$/, '请输入正确的手机号码')],
  },
  shippingAddress: { required: '收件地址不能为空' },
  contactPerson: { required: '联系人不能为空' },
  eyeSide: { required: '请选择眼别' },
  fk3Mm: { required: '3mmFK值不能为空' },
  reduction: {
    required: '降幅不能为空',
    checks: [between(-6, -0.25, '降幅必须在-6与-0.25之间'), quarterStep('降幅步长必须为0.25')],
  },
  positioningArc: {
    required: '定位弧不能为空',
    checks: [between(38, 48, '定位弧必须在38到48之间'), quarterStep('定位弧步长必须为0.25')],
  },
  orderDiameter: {
    required: '订片直径不能为空',
    checks: [between(9.6, 11.6, '订片直径必须在9.6到11.6之间')],
  },
  axis: { checks: [between(0, 180, '轴位必须在0到180之间')] },
  backVertexPower: {
    checks: [between(-5, 1.5, '后顶焦度必须在-5到1.5之间'), quarterStep('后顶焦度步长必须为0.25')],
  },
  toricAmount: {
    checks: [between(0.5, 3, '环曲量必须在0.5到3之间'), quarterStep('环曲量步长必须为0.25')],
  },
  ozd: { checks: [between(5.5, 7, 'OZD必须在5.5到7.0之间')] },
  overcorrection: { checks: [validNumber, between(-6, -0.25, '过矫值必须在-6与-0.25之间')] },
  sphere: plainNumber,
  cylinder: plainNumber,
  horizontalCurvature: plainNumber,
  verticalCurvature: plainNumber,
  cornealDiameter: plainNumber,
  bcr: plainNumber,
  rcw: plainNumber,
  rcr: plainNumber,
  acw: plainNumber,
  acr: plainNumber,
  deltaAc: plainNumber,
  pcw: plainNumber,
  pcr: plainNumber,
  afdInfo: { required: '请选择AFD档位' },
};

/** Range-check bounds while a value is being changed; fields not listed always pass. */
export const CHANGE_BOUNDS: Partial<Record<FormKey, Bounds>> = {
  age: { min: 0, max: 120 },
  axis: { min: 0, max: 180 },
  reduction: { min: -4, max: 0, step: 0.25 },
  positioningArc: { min: 38, max: 48, step: 0.25 },
  orderDiameter: { min: 9.6, max: 11.6 },
  overcorrection: { min: -6, max: -0.25, step: 0.25 },
  backVertexPower: { min: -5, max: 1.5, step: 0.25 },
  toricAmount: { min: 0.5, max: 3, step: 0.25 },
  ozd: { min: 5.5, max: 7 },
};

/** On "下一步" the overcorrection is checked without bounds: its lock already guards it. */
export const STEP_BOUNDS: Partial<Record<FormKey, Bounds>> = {
  ...CHANGE_BOUNDS,
  overcorrection: {},
};
