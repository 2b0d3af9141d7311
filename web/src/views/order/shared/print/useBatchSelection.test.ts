import { describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import { ElTable, ElTableColumn, type TableInstance } from 'element-plus';
import { defineComponent, h, nextTick, shallowRef, type ShallowRef } from 'vue';
import { useBatchSelection } from './useBatchSelection';

interface Row {
  id: number;
  orderStatus: string;
}
const rowsOf = (...ids: [number, string][]): Row[] =>
  ids.map(([id, orderStatus]) => ({ id, orderStatus }));

// A table wired as the order lists wire theirs.
function listWith(rows: ShallowRef<Row[]>) {
  let batch: ReturnType<typeof useBatchSelection<Row>> | undefined;
  const wrapper = mount(
    defineComponent({
      setup() {
        batch = useBatchSelection(() => rows.value);
        return () =>
          h(
            ElTable,
            {
              ref: 'batchTable',
              data: rows.value,
              rowKey: 'id',
              onSelectionChange: batch!.onSelectionChange,
            },
            () => [
              h(ElTableColumn, { type: 'selection', reserveSelection: true }),
              h(ElTableColumn, { prop: 'orderStatus' }),
            ],
          );
      },
    }),
    { attachTo: document.body },
  );
  return {
    wrapper,
    batch: batch!,
    table: () => wrapper.findComponent(ElTable).vm as unknown as TableInstance,
  };
}

describe('useBatchSelection', () => {
  it('keeps ticks in display order through a reload in place and drops them with a new page', async () => {
    const rows = shallowRef(rowsOf([1, 'pending'], [2, 'pending'], [3, 'pending']));
    const { wrapper, batch, table } = listWith(rows);
    await nextTick();
    table().toggleRowSelection(rows.value[2], true);
    table().toggleRowSelection(rows.value[0], true);
    expect(batch.selected.value.map((r) => r.id)).toEqual([1, 3]);

    // The same page again, one order changed and one gone, as a reload in place brings it.
    rows.value = rowsOf([3, 'rejected'], [2, 'pending'], [4, 'pending']);
    await nextTick();
    await nextTick();
    expect(batch.selected.value).toEqual([{ id: 3, orderStatus: 'rejected' }]);
    expect(batch.selected.value[0]).toBe(rows.value[0]);
    expect(
      table()
        .getSelectionRows()
        .map((r) => (r as Row).id),
    ).toEqual([3]);

    rows.value = rowsOf([5, 'pending'], [6, 'pending']);
    await nextTick();
    await nextTick();
    expect(batch.selected.value).toEqual([]);
    expect(table().getSelectionRows()).toEqual([]);
    wrapper.unmount();
  });
});
