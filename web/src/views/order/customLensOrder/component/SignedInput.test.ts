import { flushPromises, mount } from '@vue/test-utils';
import ElementPlus from 'element-plus';
import { describe, expect, it, vi } from 'vitest';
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
