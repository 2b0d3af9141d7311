import { describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import SvgIcon from './index.vue';

describe('SvgIcon', () => {
  it.each([
    ['iconfont icon-shouye', 'i.iconfont.icon-shouye'],
    ['fa fa-trash', 'i.fa.fa-trash'],
    ['/assets/logo.png', 'img[src="/assets/logo.png"]'],
    ['https://example.test/a.svg', 'img'],
    ['ele-Close', 'i.el-icon b.ele-close-stub'],
  ])('%s renders %s', (name, selector) => {
    const wrapper = mount(SvgIcon, {
      props: { name, size: 20, color: 'red' },
      global: { components: { 'ele-Close': { template: '<b class="ele-close-stub" />' } } },
    });
    expect(wrapper.find(selector).exists()).toBe(true);
  });
});
