import { describe, expect, it } from 'vitest';
import { ruleError, validateNumberField } from '../../shared/fieldChecks';
import { AFD_DESIGN, HIGH_DESIGN, NORM_DESIGN } from './designs';
import { CHANGE_BOUNDS, type FormKey } from './fields';

const afdRule = (key: FormKey, value: unknown) => ruleError(AFD_DESIGN.rules[key]!, value);

describe('field rules (shown under the field)', () => {
  it.each<[FormKey, unknown, string | undefined]>([
    ['reduction', -5, undefined], // the rule allows −6…−0.25; the range check catches −5
    ['reduction', 0, '降幅必须在-6与-0.25之间'],
    ['reduction', -1.1, '降幅步长必须为0.25'],
    ['reduction', -0.25, undefined],
    ['reduction', null, '降幅不能为空'],
    ['positioningArc', 42.3, '定位弧步长必须为0.25'],
    ['positioningArc', 42.25, undefined],
    ['age', 121, '年龄必须在0到120之间'],
    ['age', 0, undefined],
    ['age', undefined, '年龄不能为空'],
    ['phone', '12812345678', '请输入正确的手机号码'],
    ['phone', '1381234567', '请输入正确的手机号码'],
    ['phone', '138123456789', '请输入正确的手机号码'],
    ['phone', '13812345678', undefined],
    ['phone', '', '联系电话不能为空'],
    ['ozd', 7.0, undefined],
    ['ozd', 7.1, 'OZD必须在5.5到7.0之间'],
    ['ozd', null, undefined], // optional in AFD
    ['overcorrection', -6.25, '过矫值必须在-6与-0.25之间'],
    ['toricAmount', 1.3, '环曲量步长必须为0.25'],
    ['axis', 181, '轴位必须在0到180之间'],
    ['afdInfo', '', '请选择AFD档位'],
  ])('%s = %j → %s', (key, value, message) => {
    expect(afdRule(key, value)).toBe(message);
  });

  it('the custom-fit design demands an OZD, the others do not', () => {
    expect(ruleError(HIGH_DESIGN.rules.ozd!, null)).toBe('OZD不能为空（高定系列必填）');
    expect(ruleError(HIGH_DESIGN.rules.ozd!, 7.1)).toBe('OZD必须在5.5到7.0之间');
    expect(NORM_DESIGN.rules.ozd).toBeUndefined();
    expect(HIGH_DESIGN.rules.fk3Mm).toBeUndefined();
    expect(HIGH_DESIGN.rules.afdInfo).toBeUndefined();
  });
});

describe('range check (red border)', () => {
  it.each<[FormKey, unknown, boolean]>([
    ['reduction', -5, false],
    ['reduction', -4, true],
    ['reduction', 0, true], // 0 skips the step test and is inside −4…0
    ['reduction', -1.1, false],
    ['reduction', -1.25, true],
    ['positioningArc', 42.3, false],
    ['positioningArc', 37.75, false],
    ['ozd', 7.1, false],
    ['ozd', 7.0, true],
    ['ozd', null, true],
    ['age', 121, false],
    ['age', '', true],
    ['overcorrection', -0.1, false],
    ['toricAmount', 2.75, true],
  ])('%s = %j valid: %s', (key, value, valid) => {
    expect(validateNumberField(value, CHANGE_BOUNDS[key]!)).toBe(valid);
  });
});
