import { describe, expect, it } from 'vitest';
import type { CustomForm } from '../customLensOrder/form/customForm';
import { copyEyeValues, eyeValues, freshCustomForm } from '../customLensOrder/form/customForm';
import { copyEyeRecord, freshEye } from '../tiantongOrder/component/orderForm';
import { overwrittenFields } from './eyeCopy';

describe('what copying one eye to the other would overwrite', () => {
  it.each([
    ['an empty target', { sphere: -2 }, {}, {}, []],
    ['a target typed with other values', { sphere: -2, axis: 90 }, { sphere: -1 }, {}, ['sphere']],
    ['a target holding the same values', { sphere: -2 }, { sphere: -2 }, {}, []],
    [
      'a target holding only its defaults',
      { jessen: '1.00' },
      { jessen: '0.75' },
      { jessen: '0.75' },
      [],
    ],
    ['a typed value where the source is empty', { sphere: null }, { sphere: -1 }, {}, ['sphere']],
    ['emptied fields of the target', { sphere: -2 }, { sphere: null, axis: '' }, {}, []],
    ['a default the user changed', { pcw: '0.4mm' }, { pcw: '+0.1mm' }, { pcw: '0.4mm' }, ['pcw']],
  ])('%s', (_case, source, target, fresh, expected) => {
    expect(overwrittenFields(source, target, fresh)).toEqual(expected);
  });
});

describe('copying between the eyes of a custom order', () => {
  it('gives the target every parameter of the source, emptied ones included', () => {
    const form: CustomForm = {
      ...freshCustomForm(),
      rightEyeSphere: -2.5,
      rightEyeAxis: 90,
      rightEyeChannel: '14',
      rightEyeAdd: null,
      leftEyeSphere: -1,
      leftEyeAdd: 1.25,
      leftEyePrism: '0.5BU',
    };
    copyEyeValues(form, 'right', 'left');
    expect(eyeValues(form, 'left')).toEqual(eyeValues(form, 'right'));
    expect(form).toMatchObject({
      leftEyeSphere: -2.5,
      leftEyeAxis: 90,
      leftEyeChannel: '14',
      leftEyeAdd: null,
      leftEyePrism: undefined,
      rightEyeSphere: -2.5,
    });
  });
});

describe('copying between the eyes of a partner order', () => {
  it('makes the target a copy of the source, its lens type and defaults included', () => {
    const right = { ...freshEye('优化环曲片'), ac: '42.00', toric: '1.25', ozd: '6.0' };
    const left = { ...freshEye('优化常规片'), ac: '41.00', rcw: '+0.1mm' };
    copyEyeRecord(right, left);
    expect(left).toEqual(right);
    // A later change of one eye leaves the other alone.
    right.ac = '43.00';
    expect(left.ac).toBe('42.00');
  });

  it('knows the defaults of each series', () => {
    expect(freshEye('普通常规片')).toEqual({ lensType: '普通常规片', ozd: '6.0' });
    expect(freshEye('增强离焦环曲片')).toEqual({
      lensType: '增强离焦环曲片',
      jessen: '0.75',
      pcw: '0.4mm',
      ct: '0.24',
      ozd: '5.6',
    });
  });
});
