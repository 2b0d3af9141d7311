import {
  PARTNER_EYE_SUFFIXES,
  type PartnerEyePrefix,
  type PartnerEyeSuffix,
  type PartnerOrder,
} from '@/api/order/tiantong';
import { carryOver } from '../../shared/orderAgain';
import {
  AC_OPTIONS,
  CT_OPTIONS,
  DELTA_AC_OPTIONS,
  DIAMETER_OPTIONS,
  isEnhancedSeries,
  isNormalSeries,
  isOptimizedSeries,
  isToricType,
  JESSEN_OPTIONS,
  NORMAL_SERIES_OZD,
  OZD_OPTIONS,
  PCW_OPTIONS,
  RCR_PCR_OPTIONS,
  RCW_OPTIONS,
  REDUCTION_OPTIONS,
  TIANTONG_DEFAULTS,
  TIANTONG_LENS_TYPES,
  TORIC_OPTIONS,
} from '../standardParams';

/** The working record of one eye: the lens type (empty when unset) and thirteen parameters. */
export interface PartnerEyeParams {
  lensType: string;
  ac?: string;
  reduction?: string;
  diameter?: string;
  toric?: string;
  jessen?: string;
  ozd?: string;
  rcw?: string;
  rcr?: string;
  deltaAc?: string;
  pcw?: string;
  pcr?: string;
  flatK?: string;
  ct?: string;
}
export type EyeField = keyof PartnerEyeParams;

/** The labels of the eye form's fields (the flat K is not entered there: the detail's label). */
export const EYE_FORM_LABELS: Record<EyeField, string> = {
  lensType: '镜片类型',
  ac: '配适弧（AC）',
  reduction: '降幅（D）',
  diameter: '直径（DIAM，mm）',
  toric: '环曲量（T）',
  jessen: 'Jessen Factor',
  ozd: '光学区直径（OZD，mm）',
  rcw: '反转弧宽度（RCW，mm）',
  rcr: '反转弧曲率（RCR，档）',
  deltaAc: '△AC（AC1-AC2差值）',
  pcw: '周边弧宽度（PCW，mm）',
  pcr: '周边弧曲率（PCR，档）',
  flatK: '平K',
  ct: '中心厚度 CT（mm）',
};

/** `Ac` → `ac`, `DeltaAc` → `deltaAc`. */
const fieldOf = (suffix: PartnerEyeSuffix) =>
  (suffix[0].toLowerCase() + suffix.slice(1)) as EyeField;

export type EyeMode = 'both' | 'right' | 'left';

/** What reopens the dialog from the drafts list: the edited order, or the card's lens type. */
export type PartnerDraftContext = { order: PartnerOrder } | { lensType: string };

export function emptyEye(): PartnerEyeParams {
  return { lensType: '' };
}

/** Empties the record in place, then gives it the type and the type's defaults. */
export function applyLensType(eye: PartnerEyeParams, lensType: string): void {
  for (const key of Object.keys(eye) as EyeField[]) delete eye[key];
  eye.lensType = '';
  if (!lensType) return;
  eye.lensType = lensType;
  if (isNormalSeries(lensType)) {
    eye.ozd = NORMAL_SERIES_OZD;
  } else {
    eye.jessen = TIANTONG_DEFAULTS.jessen;
    eye.pcw = TIANTONG_DEFAULTS.pcw;
    eye.ct = TIANTONG_DEFAULTS.ct;
    if (isEnhancedSeries(lensType)) eye.ozd = TIANTONG_DEFAULTS.enhancedOzd;
  }
  if (!isToricType(lensType)) delete eye.toric;
}

/** What an eye of the type holds before anything is typed: the type and its defaults. */
export function freshEye(lensType: string): PartnerEyeParams {
  const eye = emptyEye();
  applyLensType(eye, lensType);
  return eye;
}

/** Makes `target` a copy of `source`, the lens type included. */
export function copyEyeRecord(source: PartnerEyeParams, target: PartnerEyeParams): void {
  applyLensType(target, '');
  Object.assign(target, { ...source });
}

/** One eye of a stored order; an empty text or null counts as unset. */
export function eyeFromOrder(order: PartnerOrder, prefix: PartnerEyePrefix): PartnerEyeParams {
  const eye = emptyEye();
  for (const suffix of PARTNER_EYE_SUFFIXES) {
    const value = order[`${prefix}${suffix}`];
    if (suffix === 'LensType') eye.lensType = value ?? '';
    else if (value !== undefined && value !== null && value !== '') eye[fieldOf(suffix)] = value;
  }
  return eye;
}

/** Base form of a new order. */
export function newBaseForm(fittingInstitution: string): PartnerOrder {
  return {
    customerName: '',
    phone: '',
    gender: '',
    age: undefined,
    fittingInstitution,
    directFitting: '否',
    carePackage: '否',
    notes: '',
    hasRightEye: 1,
    hasLeftEye: 1,
  };
}

export function eyeFlags(mode: EyeMode): { hasRightEye: number; hasLeftEye: number } {
  return { hasRightEye: mode === 'left' ? 0 : 1, hasLeftEye: mode === 'right' ? 0 : 1 };
}

/** Eye mode of a stored order; an absent flag counts as set. */
export function modeOf(order: PartnerOrder): EyeMode {
  const right = (order.hasRightEye ?? 1) === 1;
  const left = (order.hasLeftEye ?? 1) === 1;
  return right && left ? 'both' : right ? 'right' : 'left';
}

export type StepKey = 'base' | 'right' | 'left';

export function buildSteps(mode: EyeMode): { key: StepKey; title: string; description: string }[] {
  const steps: { key: StepKey; title: string; description: string }[] = [
    { key: 'base', title: '基本信息', description: '客户与验配信息' },
  ];
  if (mode !== 'left')
    steps.push({ key: 'right', title: '右眼 OD 参数', description: '请填写右眼参数' });
  if (mode !== 'right')
    steps.push({ key: 'left', title: '左眼 OS 参数', description: '请填写左眼参数' });
  return steps;
}

// A cleared select may leave null behind.
const blank = (value: string | null | undefined) =>
  value === undefined || value === null || value.trim() === '';

/** The first fault of one eye ("右眼" or "左眼"), or undefined when it may be sent. */
export function checkEye(eye: PartnerEyeParams, eyeName: string): string | undefined {
  const required: [EyeField, string][] = [
    ['lensType', '镜片类型'],
    ['ac', '配适弧AC'],
    ['reduction', '降幅'],
    ['diameter', '直径'],
  ];
  if (isToricType(eye.lensType)) required.push(['toric', '环曲量']);
  for (const [field, name] of required) {
    if (blank(eye[field])) return `${eyeName}参数「${name}」不能为空`;
  }
  // The B options are no numbers and pass; a plain non-negative reduction is no template value.
  const reduction = Number(eye.reduction);
  if (!Number.isNaN(reduction) && reduction >= 0) {
    return `${eyeName}「降幅」不支持正数，请按模板选项选择`;
  }
  if (isOptimizedSeries(eye.lensType) && blank(eye.ozd)) {
    return `${eyeName}「光学区直径」不能为空（优化系列必填，范围 5.2~7.0）`;
  }
  return undefined;
}

/** The whole-order check of submitting: each ordered eye, then at least one eye. */
export function checkOrder(
  form: PartnerOrder,
  right: PartnerEyeParams,
  left: PartnerEyeParams,
): string | undefined {
  if (form.hasRightEye === 1) {
    const fault = checkEye(right, '右眼');
    if (fault) return fault;
  }
  if (form.hasLeftEye === 1) {
    const fault = checkEye(left, '左眼');
    if (fault) return fault;
  }
  if (form.hasRightEye !== 1 && form.hasLeftEye !== 1) return '请至少填写一只眼睛的订单参数';
  return undefined;
}

/**
 * The order as sent: the base form, the order number, the edited order's key, then both eye
 * records whatever the eye mode. Per-eye keys come from the records alone; unset ones are left
 * out.
 */
export function buildOrderBody(
  form: PartnerOrder,
  orderId: string,
  editId: number | undefined,
  right: PartnerEyeParams,
  left: PartnerEyeParams,
): PartnerOrder {
  const body: Record<string, unknown> = { ...form, orderId };
  // The files travel by their ids when adding; editing, they were attached one by one already.
  delete body.attachments;
  if (editId === undefined) {
    delete body.id;
    if (form.attachments?.length) body.attachmentIds = form.attachments.map((a) => a.id);
  } else body.id = editId;
  const eyes: [PartnerEyePrefix, PartnerEyeParams][] = [
    ['rightEye', right],
    ['leftEye', left],
  ];
  for (const [prefix, eye] of eyes) {
    for (const suffix of PARTNER_EYE_SUFFIXES) {
      const key = `${prefix}${suffix}`;
      const value = eye[fieldOf(suffix)];
      if (value === undefined || value === null) delete body[key];
      else body[key] = value;
    }
  }
  return body as PartnerOrder;
}

/** The options of each chosen eye parameter; the flat K is not chosen from a list. */
const EYE_OPTIONS: Partial<Record<EyeField, readonly string[]>> = {
  ac: AC_OPTIONS,
  reduction: REDUCTION_OPTIONS,
  diameter: DIAMETER_OPTIONS,
  toric: TORIC_OPTIONS,
  jessen: JESSEN_OPTIONS,
  ozd: OZD_OPTIONS,
  rcw: RCW_OPTIONS,
  rcr: RCR_PCR_OPTIONS,
  deltaAc: DELTA_AC_OPTIONS,
  pcw: PCW_OPTIONS,
  pcr: RCR_PCR_OPTIONS,
  ct: CT_OPTIONS,
};

/** The names "下一步" uses for the required parameters. */
const REQUIRED_NAMES: Partial<Record<EyeField, string>> = {
  lensType: '镜片类型',
  ac: '配适弧AC',
  reduction: '降幅',
  diameter: '直径',
  toric: '环曲量',
};

/** The parameters the eye form offers for a lens type, beyond the type itself. */
function offeredFields(lensType: string): EyeField[] {
  const fields: EyeField[] = ['ac', 'reduction', 'diameter', 'flatK'];
  if (isToricType(lensType)) fields.push('toric');
  if (!isNormalSeries(lensType)) {
    fields.push('jessen', 'ozd', 'rcw', 'rcr', 'deltaAc', 'pcw', 'pcr', 'ct');
  }
  return fields;
}

/** The message of a field left empty: the one "下一步" gives, or the select's own "请选择". */
function emptyMessage(field: EyeField, lensType: string, eyeName: string): string {
  const name = REQUIRED_NAMES[field];
  if (name) return `${eyeName}参数「${name}」不能为空`;
  if (field === 'ozd' && isOptimizedSeries(lensType)) {
    return `${eyeName}「光学区直径」不能为空（优化系列必填，范围 5.2~7.0）`;
  }
  return '请选择';
}

export interface EyeAgain {
  eye: PartnerEyeParams;
  faults: Partial<Record<EyeField, string>>;
}

/**
 * One eye of an order again: today's lens type with its defaults, then every earlier
 * parameter the type still offers among today's options. A retired lens type carries nothing.
 */
export function eyeAgain(order: PartnerOrder, prefix: PartnerEyePrefix, eyeName: string): EyeAgain {
  const earlier = eyeFromOrder(order, prefix);
  if (!TIANTONG_LENS_TYPES.includes(earlier.lensType)) {
    return { eye: emptyEye(), faults: { lensType: emptyMessage('lensType', '', eyeName) } };
  }
  const type = earlier.lensType;
  const carried = carryOver(earlier, offeredFields(type), (field, value) => {
    const options = EYE_OPTIONS[field];
    const fixed = field === 'ozd' && isNormalSeries(type);
    return fixed || !options || options.includes(String(value))
      ? undefined
      : emptyMessage(field, type, eyeName);
  });
  const eye = freshEye(type);
  // The normal series' optical zone is fixed whatever was stored.
  Object.assign(eye, carried.values, isNormalSeries(type) ? { ozd: NORMAL_SERIES_OZD } : {});
  // A refused value leaves its field empty, not at the type's default.
  for (const field of Object.keys(carried.faults) as EyeField[]) delete eye[field];
  return { eye, faults: carried.faults };
}

const PHONE = /^1[3-9]\d{9}$/;

/** The base form of an order again: the patient of the earlier order, checked as the form does. */
export function baseAgain(
  order: PartnerOrder,
  fittingInstitution: string,
): {
  form: PartnerOrder;
  faults: Partial<Record<'customerName' | 'phone' | 'gender' | 'age', string>>;
} {
  const carried = carryOver(
    order,
    ['customerName', 'phone', 'gender', 'age'] as const,
    (key, value) => {
      if (key === 'phone' && !PHONE.test(String(value))) return '手机号格式不正确';
      if (key === 'gender' && value !== '男' && value !== '女') return '请选择性别';
      if (key === 'age' && !(Number(value) >= 1 && Number(value) <= 120)) return '年龄不能为空';
      return undefined;
    },
  );
  return {
    form: {
      ...newBaseForm(fittingInstitution),
      ...(carried.values as Partial<PartnerOrder>),
      fromId: order.id,
    },
    faults: carried.faults,
  };
}
