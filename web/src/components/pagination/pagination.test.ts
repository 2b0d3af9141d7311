import { describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import { ElPagination } from 'element-plus';
import Pagination from './index.vue';

describe('pagination', () => {
  it('choosing page 3 with 10 rows per page emits page 3 and limit 10', async () => {
    const wrapper = mount(Pagination, {
      props: { total: 95, page: 1, limit: 10 },
      global: { components: { ElPagination } },
    });
    const three = wrapper.findAll('.el-pager li').find((li) => li.text() === '3');
    await three!.trigger('click');
    expect(wrapper.emitted('update:page')).toEqual([[3]]);
    expect(wrapper.emitted('pagination')).toEqual([[{ page: 3, limit: 10 }]]);
  });

  it('hides the whole bar when asked', () => {
    const wrapper = mount(Pagination, {
      props: { total: 5, hidden: true },
      global: { components: { ElPagination } },
    });
    expect(wrapper.classes()).toContain('hidden');
  });
});
