import { mount } from '@vue/test-utils';
import ElementPlus from 'element-plus';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import SvgIcon from '@/components/svgIcon/index.vue';
import IconSelector from './index.vue';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('icon selector input', () => {
  // Typed text that names no icon goes 300 ms after the field is left, unless the user is
  // back in the field by then.
  it.each([
    { back: false, kept: '' },
    { back: true, kept: 'star' },
  ])('leaving the field, back within 300 ms: $back', async ({ back, kept }) => {
    const wrapper = mount(IconSelector, {
      attachTo: document.body,
      global: { plugins: [ElementPlus], components: { SvgIcon } },
    });
    const input = wrapper.find('input');
    await input.trigger('focus');
    await input.setValue('st');
    await input.trigger('blur');
    vi.advanceTimersByTime(100);
    if (back) await input.trigger('focus');
    await input.setValue('star');
    vi.advanceTimersByTime(300);
    await wrapper.vm.$nextTick();
    expect((input.element as HTMLInputElement).value).toBe(kept);
    wrapper.unmount();
  });
});
