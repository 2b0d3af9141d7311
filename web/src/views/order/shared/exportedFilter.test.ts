import { reactive } from 'vue';
import { describe, expect, it } from 'vitest';
import { EXPORTED_ALL, exportedFilter } from './exportedFilter';

describe('exportedFilter', () => {
  it('shows "全部" once chosen while the filter stays unset, until the query is replaced', () => {
    const table = reactive({ param: { exported: undefined as number | undefined } });
    const choice = exportedFilter(() => table.param);
    expect(choice.value).toBeUndefined();

    choice.value = EXPORTED_ALL;
    expect(choice.value).toBe(EXPORTED_ALL);
    expect(table.param.exported).toBeUndefined();

    choice.value = 0;
    expect([choice.value, table.param.exported]).toEqual([0, 0]);
    choice.value = EXPORTED_ALL;
    expect([choice.value, table.param.exported]).toEqual([EXPORTED_ALL, undefined]);

    table.param = { exported: undefined };
    expect(choice.value).toBeUndefined();
    choice.value = '';
    expect([choice.value, table.param.exported]).toEqual([undefined, undefined]);
  });
});
