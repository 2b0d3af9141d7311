import { describe, expect, it } from 'vitest';
import { shallowRef } from 'vue';
import { useBatchSelection } from './useBatchSelection';

describe('useBatchSelection', () => {
  it('keeps the ticked orders, in display order, as a reload in place delivers them', () => {
    const rows = shallowRef([
      { id: 1, orderStatus: 'pending' },
      { id: 2, orderStatus: 'pending' },
      { id: 3, orderStatus: 'pending' },
    ]);
    const { selected, onSelectionChange } = useBatchSelection(() => rows.value);
    onSelectionChange([rows.value[2], rows.value[0]]);
    rows.value = [
      { id: 3, orderStatus: 'rejected' },
      { id: 2, orderStatus: 'pending' },
      { id: 4, orderStatus: 'pending' },
    ];
    expect(selected.value).toEqual([{ id: 3, orderStatus: 'rejected' }]);
    expect(selected.value[0]).toBe(rows.value[0]);
  });
});
