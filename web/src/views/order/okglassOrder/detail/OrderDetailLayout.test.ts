import { mount } from '@vue/test-utils';
import ElementPlus from 'element-plus';
import { createPinia } from 'pinia';
import { describe, expect, it, vi } from 'vitest';
import OrderDetailLayout from './OrderDetailLayout.vue';
import { DETAIL_DESIGNS } from './detailFormat';

// Mounting Element Plus in the test DOM is slow on a busy machine; the limit is generous.
vi.setConfig({ testTimeout: 60_000 });

describe('order detail, eye', () => {
  it.each([
    ['R', '右眼', 'el-tag--success'],
    ['L', '左眼', 'el-tag--primary'],
    ['X', '-', 'el-tag--info'],
    [undefined, '-', 'el-tag--info'],
  ])('eye %s shows a small tag reading %s', (eyeSide, text, colour) => {
    const wrapper = mount(OrderDetailLayout, {
      props: { order: { orderType: 'afd', eyeSide }, design: DETAIL_DESIGNS.afd },
      // The order's timeline asks the signed-in user's permissions.
      global: { plugins: [ElementPlus, createPinia()] },
    });
    const cell = wrapper.findAll('.el-descriptions__label').find((label) => label.text() === '眼别')
      ?.element.nextElementSibling;
    const tag = cell?.querySelector('.el-tag');
    expect(tag?.textContent?.trim()).toBe(text);
    expect(tag?.classList).toContain('el-tag--small');
    expect(tag?.classList).toContain(colour);
  });
});
