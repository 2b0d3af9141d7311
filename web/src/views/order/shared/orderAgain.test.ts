import { describe, expect, it } from 'vitest';
import { customAgainValues } from '../customLensOrder/form/customForm';
import {
  eyeParametersFrom,
  orderAgainValues,
  otherEyeOrder,
  OUT_OF_RANGE,
  OVERCORRECTION_LOCKED,
} from '../okglassOrder/form/again';
import { AFD_DESIGN, HIGH_DESIGN, NORM_DESIGN } from '../okglassOrder/form/designs';
import { baseAgain, eyeAgain } from '../tiantongOrder/component/orderForm';
import { carryOver } from './orderAgain';

describe('carrying values over', () => {
  it('leaves out empty values and refused ones, keeping the refusal', () => {
    const carried = carryOver({ a: 1, b: '', c: null, d: 5 }, ['a', 'b', 'c', 'd', 'e'], (k, v) =>
      k === 'd' && Number(v) > 3 ? 'too big' : undefined,
    );
    expect(carried).toEqual({ values: { a: 1 }, faults: { d: 'too big' } });
  });
});

const OK_EARLIER = {
  id: 12,
  orderId: 'OK20270103001',
  orderType: 'afd',
  orderStatus: 'confirmed',
  customerName: '张三',
  age: 11,
  phone: '13800000001',
  contactPerson: '李四',
  shippingAddress: '杭州市西湖区',
  eyeSide: 'L',
  sphere: -2.25,
  fk3Mm: 43.1,
  reduction: -2.5,
  positioningArc: 42.25,
  orderDiameter: 10.6,
  ozd: 6.2,
  bcr: 8.5,
  afdInfo: '2档',
  lensType: 'AFD片',
  notes: '首单',
  exported: 1,
};

describe('OK-lens order again', () => {
  it('takes the patient, contact, address and every lens value the design enters, not the rest', () => {
    const { values, faults } = orderAgainValues(AFD_DESIGN, OK_EARLIER);
    expect(faults).toEqual({});
    expect(values).toEqual({
      customerName: '张三',
      age: 11,
      phone: '13800000001',
      contactPerson: '李四',
      shippingAddress: '杭州市西湖区',
      eyeSide: 'L',
      sphere: -2.25,
      fk3Mm: 43.1,
      reduction: -2.5,
      positioningArc: 42.25,
      orderDiameter: 10.6,
      ozd: 6.2,
      bcr: 8.5,
      afdInfo: '2档',
    });
    // The standard-fit design enters neither the adjustment nor the AFD fields.
    expect(Object.keys(orderAgainValues(NORM_DESIGN, OK_EARLIER).values)).not.toContain('ozd');
  });

  it.each([
    [AFD_DESIGN, { reduction: -5 }, 'reduction', OUT_OF_RANGE],
    [AFD_DESIGN, { reduction: -1.1 }, 'reduction', '降幅步长必须为0.25'],
    [AFD_DESIGN, { age: 130 }, 'age', '年龄必须在0到120之间'],
    [AFD_DESIGN, { phone: '1280000000' }, 'phone', '请输入正确的手机号码'],
    [AFD_DESIGN, { afdInfo: '6档' }, 'afdInfo', '请选择AFD档位'],
    [AFD_DESIGN, { eyeSide: 'X' }, 'eyeSide', '请选择眼别'],
    [HIGH_DESIGN, { ozd: 7.5 }, 'ozd', 'OZD必须在5.5到7.0之间'],
    [AFD_DESIGN, { overcorrection: -1 }, 'overcorrection', OVERCORRECTION_LOCKED],
  ])('%#: %j is left empty with its message', (design, change, field, message) => {
    const { values, faults } = orderAgainValues(design, { ...OK_EARLIER, ...change });
    expect(values).not.toHaveProperty(field);
    expect(faults).toEqual({ [field]: message });
  });

  it('keeps an overcorrection while the reduction is -4.00', () => {
    const { values } = orderAgainValues(AFD_DESIGN, {
      ...OK_EARLIER,
      reduction: -4,
      overcorrection: -1,
    });
    expect(values).toMatchObject({ reduction: -4, overcorrection: -1 });
  });
});

describe("OK-lens copy from the customer's other eye", () => {
  const form = { customerName: '张三', phone: '13800000001', eyeSide: 'L', id: 9 };
  const row = (o: object) => ({
    orderType: 'afd',
    customerName: '张三',
    phone: '13800000001',
    eyeSide: 'R',
    orderStatus: 'confirmed',
    createTime: '2027-01-02 10:00:00',
    ...o,
  });

  it('takes the newest order of that eye, design, name and phone, never a deleted one', () => {
    const rows = [
      row({ id: 1 }),
      row({ id: 2, createTime: '2027-01-03 09:00:00' }),
      row({ id: 3, createTime: '2027-01-04 09:00:00', orderStatus: 'deleted' }),
      row({ id: 4, createTime: '2027-01-05 09:00:00', eyeSide: 'L' }),
      row({ id: 5, createTime: '2027-01-05 09:00:00', orderType: 'high' }),
      row({ id: 6, createTime: '2027-01-05 09:00:00', phone: '13800000002' }),
      row({ id: 7, createTime: '2027-01-05 09:00:00', customerName: '张三丰' }),
    ];
    expect(otherEyeOrder(rows, form, AFD_DESIGN, 'right')?.id).toBe(2);
    expect(otherEyeOrder(rows, form, AFD_DESIGN, 'left')?.id).toBe(4);
    // The edited order itself is no source.
    expect(otherEyeOrder([row({ id: 9, eyeSide: 'L' })], form, AFD_DESIGN, 'left')).toBeUndefined();
  });

  it("copies only the eye's parameters, checked as today", () => {
    const { values, faults } = eyeParametersFrom(AFD_DESIGN, {
      ...OK_EARLIER,
      eyeSide: 'R',
      reduction: -5,
    });
    expect(values).toEqual({
      sphere: -2.25,
      fk3Mm: 43.1,
      positioningArc: 42.25,
      orderDiameter: 10.6,
      ozd: 6.2,
      bcr: 8.5,
    });
    expect(faults).toEqual({ reduction: OUT_OF_RANGE });
  });
});

describe('custom order again', () => {
  const series = ['1.56', '1.60 MR-8'];
  const indexes = [1.55, 1.594];
  const earlier = {
    id: 3,
    customerName: '王小明',
    phone: '13800000001',
    shippingAddress: '杭州市',
    contactPerson: '李四',
    productName: '视清晰-非球面',
    productSeries: '1.60 MR-8',
    refractiveIndex: 1.6,
    hasRightEye: 0,
    hasLeftEye: 1,
    leftEyeSphere: -2.5,
    leftEyeAxis: 90,
    leftEyeChannel: '14',
    rightEyeSphere: null,
    notes: '首单',
  };

  it("takes the eyes and the series, with today's index of the series", () => {
    const { values, faults } = customAgainValues(earlier, series, indexes);
    expect(faults).toEqual({});
    expect(values).toEqual({
      customerName: '王小明',
      phone: '13800000001',
      shippingAddress: '杭州市',
      contactPerson: '李四',
      productSeries: '1.60 MR-8',
      refractiveIndex: 1.594,
      hasRightEye: false,
      hasLeftEye: true,
      leftEyeSphere: -2.5,
      leftEyeAxis: 90,
      leftEyeChannel: '14',
    });
  });

  it.each([
    [{ productSeries: '1.74 MR' }, 'productSeries', '请选择产品系列'],
    [{ leftEyeSphere: -30 }, 'leftEyeSphere', '范围 -22-25'],
    [{ leftEyeAxis: 200 }, 'leftEyeAxis', '范围 0-180'],
    [{ customerName: '王' }, 'customerName', '长度在 2 到 50 个字符'],
  ])('%j is left empty with its message', (change, field, message) => {
    const { values, faults } = customAgainValues({ ...earlier, ...change }, series, indexes);
    expect(values).not.toHaveProperty(field);
    expect(faults).toEqual({ [field]: message });
  });
});

describe('partner order again', () => {
  const earlier = {
    id: 5,
    customerName: '赵六',
    phone: '13800000003',
    gender: '女',
    age: 10,
    hasRightEye: 1,
    hasLeftEye: 1,
    rightEyeLensType: '优化环曲片',
    rightEyeAc: '42.00',
    rightEyeReduction: '-2.50',
    rightEyeDiameter: '10.6',
    rightEyeToric: '1.25',
    rightEyeOzd: '6.0',
    rightEyePcw: '+0.1mm',
    leftEyeLensType: '普通常规片',
    leftEyeAc: '41.50',
    leftEyeReduction: '-2.00',
    leftEyeDiameter: '10.4',
    leftEyeOzd: '6.0',
  };

  it("takes every parameter the lens type offers, with the type's defaults", () => {
    expect(eyeAgain(earlier, 'rightEye', '右眼')).toEqual({
      eye: {
        lensType: '优化环曲片',
        ac: '42.00',
        reduction: '-2.50',
        diameter: '10.6',
        toric: '1.25',
        ozd: '6.0',
        jessen: '0.75',
        pcw: '+0.1mm',
        ct: '0.24',
      },
      faults: {},
    });
    expect(eyeAgain(earlier, 'leftEye', '左眼').eye).toEqual({
      lensType: '普通常规片',
      ac: '41.50',
      reduction: '-2.00',
      diameter: '10.4',
      ozd: '6.0',
    });
  });

  it.each([
    [{ rightEyeAc: '47.00' }, 'ac', '右眼参数「配适弧AC」不能为空'],
    [{ rightEyeOzd: '7.5' }, 'ozd', '右眼「光学区直径」不能为空（优化系列必填，范围 5.2~7.0）'],
    [{ rightEyePcw: '0.5mm' }, 'pcw', '请选择'],
  ])('%j is left empty with its message', (change, field, message) => {
    const { eye, faults } = eyeAgain({ ...earlier, ...change }, 'rightEye', '右眼');
    expect(eye).not.toHaveProperty(field);
    expect(faults).toEqual({ [field]: message });
  });

  it('carries nothing of an eye whose lens type is no longer offered', () => {
    expect(eyeAgain({ ...earlier, leftEyeLensType: '旧款片' }, 'leftEye', '左眼')).toEqual({
      eye: { lensType: '' },
      faults: { lensType: '左眼参数「镜片类型」不能为空' },
    });
  });

  it('takes the patient, checked as the form checks it, and names the earlier order', () => {
    expect(baseAgain({ ...earlier, phone: '1380000' }, '一号店')).toEqual({
      form: expect.objectContaining({
        customerName: '赵六',
        gender: '女',
        age: 10,
        fittingInstitution: '一号店',
        notes: '',
        fromId: 5,
      }),
      faults: { phone: '手机号格式不正确' },
    });
  });
});
