import { describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import { ElButton, ElCol, ElForm, ElFormItem, ElInput, ElRow } from 'element-plus';
import SearchForm from './searchForm.vue';

function mountForm() {
  return mount(SearchForm, {
    props: { query: { pageNum: 1, pageSize: 10 }, requestMethodOptions: [] },
    global: {
      components: { ElForm, ElFormItem, ElRow, ElCol, ElButton, ElInput },
      stubs: {
        ElSelect: true,
        ElOption: true,
        ElDatePicker: true,
        ElIcon: { template: '<i><slot /></i>' },
        'ele-Search': true,
        'ele-Refresh': true,
        'ele-ArrowUp': { template: '<i>↑</i>' },
        'ele-ArrowDown': { template: '<i>↓</i>' },
      },
    },
  });
}

/** Labels of the fields shown, and which grid column holds the buttons. */
function layout(wrapper: ReturnType<typeof mountForm>) {
  const cols = wrapper.findAll('.el-col');
  return {
    labels: wrapper.findAll('.el-form-item__label').map((l) => l.text()),
    toggle: wrapper.find('.search-toggle').text().replace(/\s+/g, ''),
    buttonsInColumn: cols.findIndex((c) => c.classes('search-buttons')) + 1,
    columns: cols.length,
  };
}

// Mounting Element Plus forms is slow on a busy machine.
describe('operation log search form', { timeout: 20_000 }, () => {
  it('starts collapsed, expands to the second row, and collapses again', async () => {
    const wrapper = mountForm();
    const collapsed = {
      labels: ['系统模块', '请求方式'],
      toggle: '展开搜索↓',
      buttonsInColumn: 3,
      columns: 3,
    };
    expect(layout(wrapper)).toEqual(collapsed);

    await wrapper.find('.search-toggle').trigger('click');
    // Row one: module, method, an empty third column; row two: operator, time, buttons.
    expect(layout(wrapper)).toEqual({
      labels: ['系统模块', '请求方式', '操作人员', '操作时间'],
      toggle: '收起搜索↑',
      buttonsInColumn: 6,
      columns: 6,
    });

    await wrapper.find('.search-toggle').trigger('click');
    expect(layout(wrapper)).toEqual(collapsed);
  });

  it('searches and resets from either state', async () => {
    const wrapper = mountForm();
    const press = (text: string) =>
      wrapper
        .findAll('.search-buttons button')
        .find((b) => b.text() === text)!
        .trigger('click');
    await press('搜索');
    await wrapper.find('.search-toggle').trigger('click');
    await press('搜索');
    await press('重置');
    expect(wrapper.emitted('search')).toHaveLength(2);
    expect(wrapper.emitted('reset')).toHaveLength(1);
  });
});
