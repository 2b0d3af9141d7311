import {
  EYE_FIELD_SUFFIXES,
  type CustomOrder,
  type EyeFieldKey,
  type EyeFieldSuffix,
  type EyePrefix,
} from '@/api/order/custom';
import {
  between,
  isNumber,
  lengthBetween,
  matches,
  ruleError,
  rulesPass,
  type FieldRule,
} from '../../shared/fieldChecks';
import type { EyeSide } from '../../shared/eyeCopy';
import { carryOver, type CarriedOver } from '../../shared/orderAgain';

/** The form inside the dialog: a custom order whose eye flags are booleans. */
export type CustomForm = Omit<CustomOrder, 'hasRightEye' | 'hasLeftEye'> & {
  hasRightEye: boolean;
  hasLeftEye: boolean;
};

/** What reopens the dialog from the drafts list: the edited order, or the chosen product. */
export type CustomDraftContext =
  | { order: CustomOrder }
  | { productName: string; productSeriesList: string[]; refractiveIndexList: number[] };

export const EYES: readonly { prefix: EyePrefix; flag: 'hasRightEye' | 'hasLeftEye' }[] = [
  { prefix: 'rightEye', flag: 'hasRightEye' },
  { prefix: 'leftEye', flag: 'hasLeftEye' },
];

export function eyeKeys(prefix: EyePrefix): EyeFieldKey[] {
  return EYE_FIELD_SUFFIXES.map((s) => `${prefix}${s}` as EyeFieldKey);
}

export const EYE_PREFIX: Record<EyeSide, EyePrefix> = { right: 'rightEye', left: 'leftEye' };

/** One eye's nine parameters, by suffix. */
export function eyeValues(form: CustomForm, side: EyeSide): Record<EyeFieldSuffix, unknown> {
  const prefix = EYE_PREFIX[side];
  return Object.fromEntries(EYE_FIELD_SUFFIXES.map((s) => [s, form[`${prefix}${s}`]])) as Record<
    EyeFieldSuffix,
    unknown
  >;
}

/** Gives the target eye every parameter of the source eye, empty ones included. */
export function copyEyeValues(form: CustomForm, from: EyeSide, to: EyeSide): void {
  for (const s of EYE_FIELD_SUFFIXES)
    form[`${EYE_PREFIX[to]}${s}`] = form[`${EYE_PREFIX[from]}${s}`];
}

/** The starting values: both eyes included, every eye field unset. */
export function freshCustomForm(): CustomForm {
  return {
    id: undefined,
    orderId: '',
    productName: '',
    productSeries: '',
    refractiveIndex: 0,
    shippingAddress: '',
    contactPerson: '',
    phone: '',
    deptId: 0,
    deptName: '',
    customerName: '',
    hasRightEye: true,
    hasLeftEye: true,
    notes: '',
    createTime: undefined,
    modifyTime: undefined,
    orderStatus: 'pending',
    exported: false,
  };
}

/** Edit mode: every delivered field, the eye flags true exactly when delivered as 1. */
export function formFromOrder(order: CustomOrder): CustomForm {
  const copy = JSON.parse(JSON.stringify(order)) as CustomOrder;
  return {
    ...freshCustomForm(),
    ...copy,
    hasRightEye: copy.hasRightEye === 1 || copy.hasRightEye === true,
    hasLeftEye: copy.hasLeftEye === 1 || copy.hasLeftEye === true,
  };
}

export type StepKey = 'basic' | EyePrefix | 'finish';

/** The steps the eye switches produce: basic, each included eye (right first), finish. */
export function customSteps(form: Pick<CustomForm, 'hasRightEye' | 'hasLeftEye'>) {
  const steps: { key: StepKey; title: string }[] = [{ key: 'basic', title: '基本信息' }];
  if (form.hasRightEye) steps.push({ key: 'rightEye', title: '右眼参数' });
  if (form.hasLeftEye) steps.push({ key: 'leftEye', title: '左眼参数' });
  steps.push({ key: 'finish', title: '完成' });
  return steps;
}

const RANGE = '范围 1.50-1.74';

export const CUSTOM_RULES: Record<string, FieldRule> = {
  customerName: {
    required: '客户姓名不能为空',
    checks: [lengthBetween(2, 50, '长度在 2 到 50 个字符')],
  },
  phone: { required: '请输入联系电话', checks: [matches(/^1[3-9]\d{9}$/, '请输入正确的手机号码')] },
  // Always preselected or stored; missing only when an order again's series is no longer offered.
  productSeries: { required: '请选择产品系列' },
  shippingAddress: { required: '请输入收件地址' },
  refractiveIndex: {
    required: '请设置折射率',
    checks: [isNumber(RANGE), between(1.5, 1.74, RANGE)],
  },
};

/** The fields "下一步" checks on the first step; the eye steps are not checked. */
export const BASIC_CHECKED = Object.keys(CUSTOM_RULES);

/** What "下一步" does on the first step: a warning that stops it, or nothing. */
export function basicStepWarning(form: CustomForm): string | undefined {
  if (!form.hasRightEye && !form.hasLeftEye) return '请至少选择左眼或右眼';
  return undefined;
}

export function basicStepPasses(form: CustomForm): boolean {
  return rulesPass(CUSTOM_RULES, BASIC_CHECKED, form);
}

/**
 * The body sent on save: the form whole (edit mode: every field the order came with), the eye
 * flags as booleans, null in every field of an eye that is not ordered and in every field of an
 * ordered eye that was left empty.
 */
export function buildCustomBody(form: CustomForm): CustomOrder {
  const body: CustomOrder = JSON.parse(JSON.stringify(form)) as CustomOrder;
  // The files travel by their ids (an edit attached them one by one and ignores these).
  if (form.attachments?.length) body.attachmentIds = form.attachments.map((a) => a.id);
  delete body.attachments;
  for (const { prefix, flag } of EYES) {
    body[flag] = !!form[flag];
    for (const key of eyeKeys(prefix)) {
      if (!form[flag] || body[key] === undefined) body[key] = null;
    }
  }
  return body;
}

/** The refractive index paired by position with the chosen series. */
export function indexOfSeries(
  series: string,
  seriesList: readonly string[],
  indexList: readonly number[],
): number | undefined {
  const at = seriesList.indexOf(series);
  return at < 0 ? undefined : indexList[at];
}

/** The controls of an eye step, by field suffix. */
export type EyeControl =
  | {
      suffix: EyeFieldSuffix;
      label: string;
      kind: 'signed' | 'number';
      min: number;
      max: number;
      step: number;
    }
  | { suffix: EyeFieldSuffix; label: string; kind: 'text'; placeholder: string }
  | { suffix: EyeFieldSuffix; label: string; kind: 'textarea' };

export const EYE_CONTROLS: readonly EyeControl[] = [
  { suffix: 'Sphere', label: '球镜(SPH)', kind: 'signed', min: -22, max: 25, step: 0.25 },
  { suffix: 'Cylinder', label: '柱镜(CYL)', kind: 'signed', min: -6, max: 6, step: 0.25 },
  { suffix: 'Axis', label: '轴向(AXIS)', kind: 'number', min: 0, max: 180, step: 1 },
  { suffix: 'Pd', label: '瞳距(PD)', kind: 'number', min: 0, max: 50, step: 0.5 },
  { suffix: 'Ph', label: '瞳高(PH)', kind: 'number', min: 0, max: 50, step: 0.5 },
  { suffix: 'Add', label: 'ADD值', kind: 'signed', min: 0.5, max: 3.5, step: 0.25 },
  { suffix: 'Channel', label: '通道', kind: 'text', placeholder: '请输入通道信息' },
  { suffix: 'Prism', label: '棱镜', kind: 'text', placeholder: '请输入棱镜信息' },
  // Its placeholder names the eye.
  { suffix: 'Param', label: '其他参数', kind: 'textarea' },
];

const AGAIN_BASIC = ['customerName', 'phone', 'shippingAddress', 'contactPerson'] as const;

/** The message of an eye value outside its control's range, in the form's own words. */
function eyeFault(control: EyeControl | undefined, value: unknown): string | undefined {
  if (!control || (control.kind !== 'signed' && control.kind !== 'number')) return undefined;
  const n = typeof value === 'number' ? value : Number.NaN;
  return n >= control.min && n <= control.max ? undefined : `范围 ${control.min}-${control.max}`;
}

/**
 * 再次下单 of a catalogue product: the patient, contact, address, series and both eyes of the
 * earlier order, checked against today's rules, the product's series and the eye controls'
 * ranges. The refractive index is the one the catalogue pairs with the series today.
 */
export function customAgainValues(
  earlier: CustomOrder,
  seriesList: readonly string[],
  indexList: readonly number[],
): CarriedOver<keyof CustomForm & string> {
  const controls = new Map<string, EyeControl>(
    EYES.flatMap(({ prefix }) => EYE_CONTROLS.map((c) => [`${prefix}${c.suffix}`, c] as const)),
  );
  const keys = [
    ...AGAIN_BASIC,
    'productSeries',
    'hasRightEye',
    'hasLeftEye',
    ...eyeKeys('rightEye'),
    ...eyeKeys('leftEye'),
  ] as (keyof CustomForm & string)[];
  const carried = carryOver(earlier, keys, (key, value) => {
    if (key === 'productSeries') {
      return seriesList.includes(String(value)) ? undefined : CUSTOM_RULES.productSeries.required;
    }
    const rule = CUSTOM_RULES[key];
    if (rule) return ruleError(rule, value);
    return eyeFault(controls.get(key), value);
  });
  for (const { flag } of EYES) {
    if (flag in carried.values)
      carried.values[flag] = earlier[flag] === 1 || earlier[flag] === true;
  }
  const index = indexOfSeries(String(carried.values.productSeries ?? ''), seriesList, indexList);
  if (index !== undefined) carried.values.refractiveIndex = index;
  return carried;
}
