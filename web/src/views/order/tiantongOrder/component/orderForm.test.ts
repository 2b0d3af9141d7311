import { describe, expect, it } from 'vitest';
import type { PartnerOrder } from '@/api/order/tiantong';
import {
  applyLensType,
  buildOrderBody,
  buildSteps,
  checkEye,
  checkOrder,
  emptyEye,
  eyeFlags,
  eyeFromOrder,
  modeOf,
  newBaseForm,
  type EyeMode,
  type PartnerEyeParams,
} from './orderForm';

const typed = (lensType: string): PartnerEyeParams => {
  const eye = emptyEye();
  applyLensType(eye, lensType);
  return eye;
};

describe('lens type defaults', () => {
  it.each([
    ['普通环曲片', { lensType: '普通环曲片', ozd: '6.0' }],
    ['优化常规片', { lensType: '优化常规片', jessen: '0.75', pcw: '0.4mm', ct: '0.24' }],
    [
      '增强离焦环曲片',
      { lensType: '增强离焦环曲片', jessen: '0.75', pcw: '0.4mm', ct: '0.24', ozd: '5.6' },
    ],
    ['', { lensType: '' }],
  ])('%s', (lensType, expected) => {
    expect(typed(lensType)).toEqual(expected);
  });

  it('empties what the record held before', () => {
    const eye: PartnerEyeParams = { lensType: '优化环曲片', toric: '1.00', ac: '42.00' };
    applyLensType(eye, '普通常规片');
    expect(eye).toEqual({ lensType: '普通常规片', ozd: '6.0' });
  });
});

describe('eye check', () => {
  const full = (lensType: string, o: Partial<PartnerEyeParams> = {}) => ({
    ...typed(lensType),
    ac: '42.00',
    reduction: '-2.00',
    diameter: '10.6',
    ...o,
  });
  it.each([
    [{ lensType: '' }, '右眼参数「镜片类型」不能为空'],
    [full('普通常规片', { ac: '  ' }), '右眼参数「配适弧AC」不能为空'],
    [full('普通常规片', { reduction: undefined }), '右眼参数「降幅」不能为空'],
    [full('普通常规片', { diameter: null as unknown as string }), '右眼参数「直径」不能为空'],
    [full('普通环曲片'), '右眼参数「环曲量」不能为空'],
    [full('普通常规片', { reduction: '0.25' }), '右眼「降幅」不支持正数，请按模板选项选择'],
    [full('普通常规片', { reduction: '0' }), '右眼「降幅」不支持正数，请按模板选项选择'],
    [full('优化常规片'), '右眼「光学区直径」不能为空（优化系列必填，范围 5.2~7.0）'],
    [full('普通常规片', { reduction: 'B1.25' }), undefined],
    [full('优化环曲片', { ozd: '5.2', toric: '0.25' }), undefined],
    [full('增强离焦常规片'), undefined],
  ])('%j → %s', (eye, fault) => {
    expect(checkEye(eye as PartnerEyeParams, '右眼')).toBe(fault);
  });

  it('checks only the ordered eyes and wants at least one', () => {
    const good = full('普通常规片');
    const bad = full('普通常规片', { ac: undefined });
    expect(checkOrder({ hasRightEye: 1, hasLeftEye: 1 }, good, bad)).toBe(
      '左眼参数「配适弧AC」不能为空',
    );
    expect(checkOrder({ hasRightEye: 1, hasLeftEye: 0 }, good, bad)).toBeUndefined();
    expect(checkOrder({ hasRightEye: 0, hasLeftEye: 0 }, good, good)).toBe(
      '请至少填写一只眼睛的订单参数',
    );
  });
});

describe('eye modes', () => {
  it.each<[EyeMode, object, string[]]>([
    ['both', { hasRightEye: 1, hasLeftEye: 1 }, ['base', 'right', 'left']],
    ['right', { hasRightEye: 1, hasLeftEye: 0 }, ['base', 'right']],
    ['left', { hasRightEye: 0, hasLeftEye: 1 }, ['base', 'left']],
  ])('%s', (mode, flags, steps) => {
    expect(eyeFlags(mode)).toEqual(flags);
    expect(buildSteps(mode).map((s) => s.key)).toEqual(steps);
    expect(modeOf(flags)).toBe(mode);
  });

  it('reads absent flags as set', () => {
    expect(modeOf({})).toBe('both');
  });
});

describe('order body', () => {
  const right = { ...typed('普通环曲片'), ac: '42.00', toric: '1.00', flatK: '43.25' };

  it.each<[EyeMode, object]>([
    ['both', { rightEyeLensType: '普通环曲片', leftEyeLensType: '普通环曲片', leftEyeOzd: '6.0' }],
    ['right', { rightEyeLensType: '普通环曲片', leftEyeLensType: '' }],
    ['left', { rightEyeLensType: '', leftEyeLensType: '普通环曲片', leftEyeOzd: '6.0' }],
  ])('adding in mode %s sends both records, unset fields left out', (mode, eyes) => {
    const form = { ...newBaseForm('杭州西湖加盟店'), ...eyeFlags(mode), customerName: '许诺' };
    const r = mode === 'left' ? emptyEye() : right;
    const l = mode === 'right' ? emptyEye() : typed('普通环曲片');
    const body = buildOrderBody(form, 'TT001', undefined, r, l);
    const base = {
      customerName: '许诺',
      phone: '',
      gender: '',
      fittingInstitution: '杭州西湖加盟店',
      directFitting: '否',
      carePackage: '否',
      notes: '',
      orderId: 'TT001',
      ...eyeFlags(mode),
    };
    const rightKeys =
      mode === 'left'
        ? {}
        : {
            rightEyeAc: '42.00',
            rightEyeToric: '1.00',
            rightEyeOzd: '6.0',
            rightEyeFlatK: '43.25',
          };
    expect(body).toEqual({ ...base, ...rightKeys, ...eyes });
    // The age not yet given and the key of an order not yet stored do not travel.
    const wire = JSON.parse(JSON.stringify(body));
    expect(wire).not.toHaveProperty('age');
    expect(wire).not.toHaveProperty('id');
  });

  it('editing sends the key, keeps unshown fields and the stored flat K', () => {
    const stored: PartnerOrder = {
      id: 42,
      orderId: 'TT042',
      customerName: '邓宇',
      orderStatus: 'rejected',
      hasRightEye: 1,
      hasLeftEye: 1,
      rightEyeLensType: '优化常规片',
      rightEyeFlatK: '42.75',
      rightEyeOzd: '',
      leftEyeLensType: '优化常规片',
      leftEyeAc: '41.00',
    };
    const r = eyeFromOrder(stored, 'rightEye');
    expect(r).toEqual({ lensType: '优化常规片', flatK: '42.75' });
    // The user then orders the right eye only: the left record is emptied.
    const form = { ...stored, ...eyeFlags('right') };
    const body = buildOrderBody(form, 'TT042', 42, r, emptyEye());
    expect(body).toEqual({
      id: 42,
      orderId: 'TT042',
      customerName: '邓宇',
      orderStatus: 'rejected',
      hasRightEye: 1,
      hasLeftEye: 0,
      rightEyeLensType: '优化常规片',
      rightEyeFlatK: '42.75',
      leftEyeLensType: '',
    });
  });
});
