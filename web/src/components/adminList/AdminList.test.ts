import { flushPromises, mount } from '@vue/test-utils';
import ElementPlus from 'element-plus';
import { describe, expect, it, vi } from 'vitest';
import { h } from 'vue';
import Pagination from '@/components/pagination/index.vue';
import AdminList from './AdminList.vue';
import { useAdminList } from './useAdminList';

function mountList(total: number, props: Record<string, unknown> = {}) {
  const fetch = vi.fn(async () => ({ data: { list: [{ id: 1, name: 'a' }], total } }));
  const list = useAdminList<{ id: number; name: string }, Record<string, unknown>>({
    initialQuery: () => ({ pageNum: 1, pageSize: 10, name: '', status: '' }),
    fetch,
    rows: (data) => data.list as never,
  });
  const wrapper = mount(AdminList, {
    props: { list, ...props },
    slots: {
      search: () => [
        h('input', { class: 'text-field', type: 'text' }),
        h('div', { class: 'el-select' }, [h('input', { class: 'select-field' })]),
      ],
    },
    global: { plugins: [ElementPlus], components: { pagination: Pagination } },
  });
  return { wrapper, list, fetch };
}

describe('administration list page', () => {
  it('Enter in a text field searches when asked; Enter in a select does not', async () => {
    const on = mountList(0, { enterSearches: true });
    await on.wrapper.find('.select-field').trigger('keyup', { key: 'Enter' });
    expect(on.fetch).not.toHaveBeenCalled();
    await on.wrapper.find('.text-field').trigger('keyup', { key: 'Enter' });
    expect(on.fetch).toHaveBeenCalledTimes(1);

    const off = mountList(0);
    await off.wrapper.find('.text-field').trigger('keyup', { key: 'Enter' });
    expect(off.fetch).not.toHaveBeenCalled();
  });

  it.each([
    { total: 0, bar: false },
    { total: 3, bar: true },
  ])('shows the pagination bar only while total > 0 (total $total)', async ({ total, bar }) => {
    const { wrapper, list } = mountList(total);
    await list.search();
    await flushPromises();
    expect(wrapper.find('.pagination-container').exists()).toBe(bar);
  });

  it('offers 重置 only when asked, and the selection column only when asked', () => {
    const plain = mountList(0).wrapper;
    expect(plain.text()).not.toContain('重置');
    expect(plain.find('.el-table-column--selection').exists()).toBe(false);
    const full = mountList(0, { resettable: true, selection: true }).wrapper;
    expect(full.text()).toContain('重置');
  });
});
