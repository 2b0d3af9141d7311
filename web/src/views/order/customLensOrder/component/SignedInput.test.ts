import { flushPromises, mount } from '@vue/test-utils';
import ElementPlus, { ElForm, ElFormItem } from 'element-plus';
import { describe, expect, it, vi } from 'vitest';
import { defineComponent, h, reactive } from 'vue';
import type { CustomOrder } from '@/api/order/custom';
import { elementRules } from '../../shared/fieldChecks';
import { buildCustomBody, EYE_CONTROLS, freshCustomForm } from '../form/customForm';
import SignedInput from './SignedInput.vue';

// Mounting Element Plus in the test DOM is slow on a busy machine; the limit is generous.
vi.setConfig({ testTimeout: 60_000 });

function mountInput(props: Record<string, unknown>) {
  return mount(SignedInput, { props, global: { plugins: [ElementPlus] } });
}

const emitted = (w: ReturnType<typeof mountInput>) =>
  (w.emitted('update:modelValue') ?? []).map((e) => e[0]);

describe('SignedInput', () => {
  it('reads typed text on leaving the field and shows it signed', async () => {
    const w = mountInput({ modelValue: undefined, min: -22, max: 25 });
    const input = w.find('input');
    expect(input.element.value).toBe('');
    await input.setValue('-30');
    await input.trigger('blur');
    expect(input.element.value).toBe('-22.00');
    expect(emitted(w).at(-1)).toBe(-22);
  });

  it('steps from an unset value and disables the button at a bound', async () => {
    const w = mountInput({ modelValue: undefined, min: 0.5, max: 3.5, step: 0.25 });
    const [minus, plus] = w.findAll('button');
    // Unset counts as 0, which is below the minimum of ADD.
    expect(minus.attributes('disabled')).toBeDefined();
    await plus.trigger('click');
    expect(emitted(w)).toEqual([0.5]);
    expect(w.find('input').element.value).toBe('+0.50');
    await w.setProps({ modelValue: 3.5 });
    await flushPromises();
    expect(w.findAll('button')[1].attributes('disabled')).toBeDefined();
    expect(w.find('input').element.value).toBe('+3.50');
  });
});

/**
 * One signed field of the order dialog's right eye inside its form item, the field's rule
 * `required` when asked: what the field shows after leaving it, the message under it, and what
 * the saved order carries.
 */
async function leaveSignedField(suffix: string, required: boolean, typed: string) {
  const control = EYE_CONTROLS.find((c) => c.suffix === suffix);
  if (control?.kind !== 'signed') throw new Error(`${suffix} is no signed field`);
  const key = `rightEye${suffix}`;
  const form = reactive<Record<string, unknown>>({});
  const rules = elementRules(required ? { [key]: { required: `请输入${control.label}` } } : {});
  const w = mount(
    defineComponent({
      setup: () => () =>
        h(ElForm, { model: form, rules }, () =>
          h(ElFormItem, { prop: key, label: control.label }, () =>
            h(SignedInput, {
              modelValue: form[key] as number | null | undefined,
              'onUpdate:modelValue': (v: number | null) => (form[key] = v),
              min: control.min,
              max: control.max,
              step: control.step,
            }),
          ),
        ),
    }),
    { global: { plugins: [ElementPlus] } },
  );
  const input = w.find('input');
  await input.trigger('focus');
  await input.setValue(typed);
  await input.trigger('blur');
  // The check the dialog runs on submit (and Element Plus on leaving the field); a failing
  // field's message is the one shown under it.
  const message = await w
    .findComponent(ElForm)
    .vm.validateField(key)
    .then(
      () => undefined,
      (failed: Record<string, { message: string }[]>) => failed[key]?.[0]?.message,
    );
  const body = buildCustomBody({ ...freshCustomForm(), ...form } as ReturnType<
    typeof freshCustomForm
  >) as CustomOrder;
  return {
    shown: input.element.value,
    message,
    sent: body[key as keyof CustomOrder],
  };
}

describe('a signed field left empty in the order dialog', () => {
  it.each([
    // suffix, required, typed, shown, message, sent
    ['Add', false, '', '', undefined, null],
    ['Sphere', false, '', '', undefined, null],
    ['Cylinder', false, '   ', '', undefined, null],
    ['Sphere', true, '', '', '请输入球镜(SPH)', null],
    ['Add', true, '', '', '请输入ADD值', null],
    ['Add', true, '+1.25', '+1.25', undefined, 1.25],
    ['Add', false, '0', '+0.50', undefined, 0.5],
    ['Sphere', false, 'abc', '+0.00', undefined, 0],
  ])(
    '%s (required: %s) typed %j shows %j, says %j, sends %j',
    async (suffix, required, typed, shown, message, sent) => {
      expect(await leaveSignedField(suffix, required, typed)).toEqual({ shown, message, sent });
    },
  );
});
