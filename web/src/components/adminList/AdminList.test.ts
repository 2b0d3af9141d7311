import { flushPromises, mount } from '@vue/test-utils';
import ElementPlus from 'element-plus';
import { describe, expect, it, vi } from 'vitest';
import { h } from 'vue';
import Pagination from '@/components/pagination/index.vue';
import AdminList from './AdminList.vue';
import RowActions from './RowActions.vue';
import { useAdminList } from './useAdminList';

const { confirm } = vi.hoisted(() => ({ confirm: vi.fn() }));
vi.mock('element-plus', async (importOriginal) => {
  const actual = await importOriginal<typeof import('element-plus')>();
  return { ...actual, ElMessageBox: { ...actual.ElMessageBox, confirm } };
});

function mountList(total: number, props: Record<string, unknown> = {}) {
  const fetch = vi.fn(async () => ({ data: { list: [{ id: 1, name: 'a' }], total } }));
  const remove = vi.fn(async () => undefined);
  const edit = vi.fn();
  const list = useAdminList<{ id: number; name: string }, Record<string, unknown>>({
    initialQuery: () => ({ pageNum: 1, pageSize: 10, name: '', status: '' }),
    fetch,
    rows: (data) => data.list as never,
    remove,
  });
  const wrapper = mount(AdminList, {
    props: { list, ...props },
    slots: {
      search: () => [
        h('input', { class: 'text-field', type: 'text' }),
        h('div', { class: 'el-select' }, [h('input', { class: 'select-field' })]),
      ],
      default: () => [h(RowActions, { list, onEdit: edit })],
    },
    global: { plugins: [ElementPlus], components: { pagination: Pagination } },
  });
  return { wrapper, list, fetch, remove, edit };
}

const button = (wrapper: ReturnType<typeof mount>, text: string) =>
  wrapper.findAll('button').find((b) => b.text() === text);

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

  it('draws the named add and delete buttons: add is announced, delete takes the selection', async () => {
    const plain = mountList(0).wrapper;
    expect(plain.text()).not.toContain('新增岗位');
    expect(plain.text()).not.toContain('删除岗位');

    confirm.mockResolvedValue('confirm');
    const { wrapper, list, remove } = mountList(1, { addText: '新增岗位', removeText: '删除岗位' });
    await button(wrapper, '新增岗位')!.trigger('click');
    expect(wrapper.emitted('add')).toHaveLength(1);
    list.select([
      { id: 4, name: 'd' },
      { id: 5, name: 'e' },
    ]);
    await button(wrapper, '删除岗位')!.trigger('click');
    await flushPromises();
    expect(remove).toHaveBeenCalledWith([4, 5]);
  });

  it("a row's 修改 hands the row to the view, its 删除 runs the delete flow for that row", async () => {
    confirm.mockResolvedValue('confirm');
    const { wrapper, list, edit, remove } = mountList(1);
    await list.search();
    await flushPromises();
    await button(wrapper, '修改')!.trigger('click');
    expect(edit).toHaveBeenCalledWith(expect.objectContaining({ id: 1, name: 'a' }));
    await button(wrapper, '删除')!.trigger('click');
    await flushPromises();
    expect(remove).toHaveBeenCalledWith([1]);
  });
});
