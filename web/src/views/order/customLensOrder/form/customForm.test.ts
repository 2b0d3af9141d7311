import { describe, expect, it } from 'vitest';
import type { CustomOrder } from '@/api/order/custom';
import { ruleError } from '../../shared/fieldChecks';
import {
  basicStepPasses,
  basicStepWarning,
  buildCustomBody,
  CUSTOM_RULES,
  customSteps,
  eyeKeys,
  formFromOrder,
  freshCustomForm,
} from './customForm';

describe('steps of the order dialog', () => {
  it.each([
    [true, true, ['基本信息', '右眼参数', '左眼参数', '完成']],
    [true, false, ['基本信息', '右眼参数', '完成']],
    [false, true, ['基本信息', '左眼参数', '完成']],
    [false, false, ['基本信息', '完成']],
  ])('right %s, left %s → %j', (hasRightEye, hasLeftEye, titles) => {
    expect(customSteps({ hasRightEye, hasLeftEye }).map((s) => s.title)).toEqual(titles);
  });

  it('stops the first step without an eye, and on a failing field', () => {
    const form = {
      ...freshCustomForm(),
      customerName: '王小明',
      phone: '13812345678',
      productSeries: '1.60 MR-8',
      shippingAddress: '杭州市',
      refractiveIndex: 1.594,
    };
    expect(basicStepWarning({ ...form, hasRightEye: false, hasLeftEye: false })).toBe(
      '请至少选择左眼或右眼',
    );
    expect(basicStepWarning({ ...form, hasRightEye: false })).toBeUndefined();
    expect(basicStepPasses(form)).toBe(true);
    // The starting refractive index 0 is out of range.
    expect(basicStepPasses({ ...form, refractiveIndex: 0 })).toBe(false);
  });

  it.each([
    ['customerName', '王', '长度在 2 到 50 个字符'],
    ['customerName', '', '客户姓名不能为空'],
    ['customerName', '王'.repeat(51), '长度在 2 到 50 个字符'],
    ['phone', '12812345678', '请输入正确的手机号码'],
    ['phone', '', '请输入联系电话'],
    ['shippingAddress', '', '请输入收件地址'],
    ['productSeries', '', '请选择产品系列'],
    ['refractiveIndex', null, '请设置折射率'],
    ['refractiveIndex', 1.75, '范围 1.50-1.74'],
    ['refractiveIndex', 1.74, undefined],
  ])('%s %j → %s', (field, value, message) => {
    expect(ruleError(CUSTOM_RULES[field], value)).toBe(message);
  });
});

describe('order body', () => {
  it('sends null in every field of an eye not ordered, and the flags as booleans', () => {
    const form = {
      ...freshCustomForm(),
      hasRightEye: false,
      rightEyeSphere: -1.5,
      rightEyeChannel: '14',
      leftEyeSphere: -2,
      leftEyeAxis: 90,
    };
    const body = buildCustomBody(form);
    expect(eyeKeys('rightEye').map((k) => body[k])).toEqual(Array(9).fill(null));
    expect([body.leftEyeSphere, body.leftEyeAxis, body.leftEyePd]).toEqual([-2, 90, null]);
    expect([body.hasRightEye, body.hasLeftEye]).toEqual([false, true]);
    expect([body.orderStatus, body.exported, body.deptId]).toEqual(['pending', false, 0]);
    // The form itself keeps what was typed, in case the save fails.
    expect(form.rightEyeSphere).toBe(-1.5);
  });

  it('keeps every delivered field when editing', () => {
    const delivered: CustomOrder = {
      id: 41,
      orderId: 'DZ2026120100041',
      orderStatus: 'rejected',
      createTime: '2026-12-01 09:00:00',
      modifyTime: '2026-12-01 10:00:00',
      rejectReason: '轴向有误',
      deptId: 3,
      deptName: '杭州西湖加盟店',
      exported: 0,
      actions: ['update_btn', 'resubmit_btn'],
      hasRightEye: 0,
      hasLeftEye: 1,
      leftEyeSphere: -1,
      rightEyeSphere: null,
    };
    const form = formFromOrder(delivered);
    expect([form.hasRightEye, form.hasLeftEye]).toEqual([false, true]);
    expect(buildCustomBody({ ...form, leftEyeAxis: 180 })).toMatchObject({
      ...delivered,
      hasRightEye: false,
      hasLeftEye: true,
      leftEyeAxis: 180,
    });
  });
});
