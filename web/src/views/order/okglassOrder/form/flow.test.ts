import { describe, expect, it } from 'vitest';
import type { OkglassOrder } from '@/api/order/okglass';
import { AFD_DESIGN, HIGH_DESIGN, NORM_DESIGN } from './designs';
import {
  applyReductionChange,
  changeFlag,
  freshForm,
  isComplete,
  nextStepOutcome,
  overcorrectionLocked,
} from './flow';

const step0: OkglassOrder = {
  customerName: '李四',
  age: 12,
  phone: '13812345678',
  shippingAddress: '杭州市西湖区',
  contactPerson: '王五',
};
const step2: OkglassOrder = {
  fk3Mm: 43.1,
  reduction: -2,
  positioningArc: 42.25,
  orderDiameter: 10.6,
};
const afdComplete: OkglassOrder = {
  ...freshForm(AFD_DESIGN),
  ...step0,
  eyeSide: 'L',
  ...step2,
  afdInfo: '3档',
};

describe('"下一步"', () => {
  it.each<[string, number, OkglassOrder, string | undefined]>([
    ['age 121 fails the rule first', 0, { ...step0, age: 121 }, '请填写完整必填信息'],
    ['step 0 leaves without an eye', 0, step0, undefined],
    ['step 1 demands the eye', 1, step0, '请填写完整必填信息'],
    ['step 1 with an eye', 1, { ...step0, eyeSide: 'R' }, undefined],
    [
      'reduction −5 passes the rule, not the range',
      2,
      { ...step2, reduction: -5 },
      '请检查输入值是否在有效范围内',
    ],
    ['reduction 0 fails the rule', 2, { ...step2, reduction: 0 }, '请填写完整必填信息'],
    ['reduction −1.1 fails the step rule', 2, { ...step2, reduction: -1.1 }, '请填写完整必填信息'],
    ['AFD needs the 3mm FK value', 2, { ...step2, fk3Mm: undefined }, '请填写完整必填信息'],
    ['step 3 advances with no AFD level and rules failing', 3, {}, undefined],
    ['step 3 stops on OZD 7.1', 3, { ozd: 7.1 }, '请检查输入值是否在有效范围内'],
  ])('AFD: %s', (_name, step, form, message) => {
    const outcome = nextStepOutcome(AFD_DESIGN, step, { ...freshForm(AFD_DESIGN), ...form });
    expect(outcome.advance ? undefined : outcome.message).toBe(message);
  });

  it('custom-fit step 3 advances with an empty OZD but not with OZD 7.1', () => {
    const form = { ...freshForm(HIGH_DESIGN), ...step0 };
    expect(nextStepOutcome(HIGH_DESIGN, 3, form).advance).toBe(true);
    expect(nextStepOutcome(HIGH_DESIGN, 3, { ...form, ozd: 7.1 })).toEqual({
      advance: false,
      message: '请检查输入值是否在有效范围内',
      flags: { ozd: true },
    });
    // No 3mm FK value on the custom-fit lens step.
    expect(nextStepOutcome(HIGH_DESIGN, 2, { ...form, ...step2, fk3Mm: undefined }).advance).toBe(
      true,
    );
  });

  it('the range check stops at the first invalid field and leaves later flags alone', () => {
    const outcome = nextStepOutcome(AFD_DESIGN, 2, {
      ...step2,
      reduction: -4,
      backVertexPower: 9,
    });
    expect(outcome.flags).toEqual({
      reduction: false,
      positioningArc: false,
      orderDiameter: false,
      overcorrection: false,
      backVertexPower: true,
    });
  });

  it('the step check lets any overcorrection through; the change check does not', () => {
    const form = { ...step2, reduction: -4, overcorrection: -0.1 };
    expect(nextStepOutcome(AFD_DESIGN, 2, form).advance).toBe(true);
    expect(changeFlag('overcorrection', -0.1)).toBe(true);
  });
});

describe('overcorrection coupling', () => {
  it.each([
    [undefined, true],
    [null, true],
    [-3.75, true],
    [-4, false],
    [-4.25, false],
  ])('reduction %j locks: %s', (reduction, locked) => {
    expect(overcorrectionLocked(reduction)).toBe(locked);
  });

  it.each([
    [-3.75, null],
    [null, null], // an emptied reduction counts as 0
    [-4, -1.5],
  ])('reduction changed to %j leaves overcorrection %j', (reduction, expected) => {
    const form: OkglassOrder = { reduction, overcorrection: -1.5 };
    applyReductionChange(form);
    expect(form.overcorrection).toBe(expected);
  });
});

describe('completeness on submit', () => {
  it.each([
    ['AFD', AFD_DESIGN, afdComplete, true],
    ['AFD without level', AFD_DESIGN, { ...afdComplete, afdInfo: '' }, false],
    ['AFD with age emptied', AFD_DESIGN, { ...afdComplete, age: null }, false],
    ['custom-fit without OZD', HIGH_DESIGN, { ...afdComplete, afdInfo: undefined }, false],
    ['custom-fit with OZD', HIGH_DESIGN, { ...afdComplete, fk3Mm: undefined, ozd: 6 }, true],
    [
      'standard-fit without FK, OZD or level',
      NORM_DESIGN,
      { ...afdComplete, fk3Mm: undefined, afdInfo: '' },
      true,
    ],
  ])('%s → %s', (_name, design, form, complete) => {
    expect(isComplete(design, form)).toBe(complete);
  });
});

describe('design steps', () => {
  it('standard-fit has four steps ending on "其他信息"; the others five', () => {
    expect(NORM_DESIGN.steps.map((s) => s.title)).toEqual([
      '基本信息',
      '处方参数',
      '订镜参数',
      '其他信息',
    ]);
    expect(AFD_DESIGN.steps).toHaveLength(5);
    expect(HIGH_DESIGN.steps).toHaveLength(5);
  });
});
