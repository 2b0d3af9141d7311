import type { OkglassDesign, OkglassOrder } from '@/api/order/okglass';
import { OKGLASS_DESIGNS } from '../okglassModel';
import type { FieldRule } from '../../shared/fieldChecks';
import {
  ADJUSTMENT_FIELDS,
  AFD_RULES,
  BASIC_FIELDS,
  LENS_FIELDS,
  PRESCRIPTION_FIELDS,
  type FormKey,
} from './fields';

export interface StepSpec {
  title: string;
  /** Fields shown on the step, in order. */
  fields: FormKey[];
  /** Fields whose rules "下一步" validates; 'all' means every rule of the form. */
  validate: FormKey[] | 'all';
  /** Leave the step even when a rule fails (its messages stay under the fields). */
  advanceRegardless?: boolean;
  /** Fields range-checked on "下一步", in order; the first invalid one stops. */
  rangeCheck: FormKey[];
}

export interface DesignSpec {
  key: OkglassDesign;
  name: string;
  lensTypes: { plain: string; toric: string };
  steps: StepSpec[];
  rules: Partial<Record<FormKey, FieldRule>>;
  /** Fields that must hold a value before an order is sent. */
  complete: FormKey[];
  /** Fields that carry a range flag (red border). */
  flagged: FormKey[];
  /** Design-specific fields of a fresh form, beyond the common ones. */
  extraReset: Partial<OkglassOrder>;
}

const BASIC_STEP: StepSpec = {
  title: '基本信息',
  fields: BASIC_FIELDS,
  validate: ['customerName', 'age', 'phone', 'shippingAddress', 'contactPerson'],
  rangeCheck: ['age'],
};
// The eye is a step-0 field but is demanded only on leaving step 1.
const PRESCRIPTION_STEP: StepSpec = {
  title: '处方参数',
  fields: PRESCRIPTION_FIELDS,
  validate: ['eyeSide'],
  rangeCheck: PRESCRIPTION_FIELDS,
};
const LENS_STEP: StepSpec = {
  title: '订镜参数',
  fields: LENS_FIELDS,
  validate: ['reduction', 'positioningArc', 'orderDiameter', 'toricAmount'],
  rangeCheck: LENS_FIELDS,
};
const ADJUSTMENT_STEP: StepSpec = {
  title: '定制调整',
  fields: ADJUSTMENT_FIELDS,
  validate: 'all',
  advanceRegardless: true,
  rangeCheck: ADJUSTMENT_FIELDS,
};
const otherStep = (fields: FormKey[]): StepSpec => ({
  title: '其他信息',
  fields,
  validate: [],
  rangeCheck: [],
});

const BASE_COMPLETE: FormKey[] = [
  'customerName',
  'age',
  'phone',
  'shippingAddress',
  'contactPerson',
  'eyeSide',
];
const BASE_REQUIRED_LENS: FormKey[] = ['reduction', 'positioningArc', 'orderDiameter'];

function pick(keys: FormKey[]): Partial<Record<FormKey, FieldRule>> {
  return Object.fromEntries(keys.map((k) => [k, AFD_RULES[k]]));
}

const rulesWithout = (...drop: FormKey[]) =>
  pick((Object.keys(AFD_RULES) as FormKey[]).filter((k) => !drop.includes(k)));

const FLAGGED_ALL: FormKey[] = [
  'age',
  ...PRESCRIPTION_FIELDS,
  ...LENS_FIELDS,
  ...ADJUSTMENT_FIELDS,
];

export const AFD_DESIGN: DesignSpec = {
  key: 'afd',
  ...OKGLASS_DESIGNS.afd,
  steps: [
    BASIC_STEP,
    PRESCRIPTION_STEP,
    {
      ...LENS_STEP,
      fields: ['fk3Mm', ...LENS_FIELDS],
      validate: ['fk3Mm', ...(LENS_STEP.validate as FormKey[])],
    },
    ADJUSTMENT_STEP,
    otherStep(['afdInfo', 'notes']),
  ],
  rules: AFD_RULES,
  complete: [...BASE_COMPLETE, 'fk3Mm', ...BASE_REQUIRED_LENS, 'afdInfo'],
  flagged: FLAGGED_ALL,
  extraReset: { afdInfo: '' },
};

export const HIGH_DESIGN: DesignSpec = {
  key: 'high',
  ...OKGLASS_DESIGNS.high,
  steps: [BASIC_STEP, PRESCRIPTION_STEP, LENS_STEP, ADJUSTMENT_STEP, otherStep(['notes'])],
  rules: {
    ...rulesWithout('fk3Mm', 'afdInfo'),
    ozd: { ...AFD_RULES.ozd, required: 'OZD不能为空（高定系列必填）' },
  },
  complete: [...BASE_COMPLETE, ...BASE_REQUIRED_LENS, 'ozd'],
  flagged: FLAGGED_ALL,
  extraReset: { orderDate: '' },
};

export const NORM_DESIGN: DesignSpec = {
  key: 'norm',
  ...OKGLASS_DESIGNS.norm,
  steps: [BASIC_STEP, PRESCRIPTION_STEP, LENS_STEP, otherStep(['notes'])],
  rules: pick([
    'customerName',
    'age',
    'phone',
    'shippingAddress',
    'contactPerson',
    'eyeSide',
    'reduction',
    'positioningArc',
    'orderDiameter',
    'axis',
    'backVertexPower',
    'toricAmount',
    'overcorrection',
    'sphere',
    'cylinder',
  ]),
  complete: [...BASE_COMPLETE, ...BASE_REQUIRED_LENS],
  flagged: ['age', ...PRESCRIPTION_FIELDS, ...LENS_FIELDS],
  extraReset: { orderDate: '' },
};

export const DESIGN_SPECS: Record<OkglassDesign, DesignSpec> = {
  afd: AFD_DESIGN,
  high: HIGH_DESIGN,
  norm: NORM_DESIGN,
};
