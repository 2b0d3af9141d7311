import { describe, expect, it, vi } from 'vitest';
import { flushPromises } from '@vue/test-utils';
import { computed } from 'vue';
import { selectDictLabel } from '@/utils/dict';
import { useDict } from './useDict';
import { getDictData } from '@/api/dict';

vi.mock('@/api/dict', () => ({ getDictData: vi.fn() }));

describe('useDict', () => {
  it('fills each list from its own read, turning entries into options; a failure leaves it empty', async () => {
    vi.mocked(getDictData).mockImplementation(async (type) => {
      if (type === 'broken') throw new Error('refused');
      return {
        code: 0,
        message: '',
        data: { values: [{ key: '1', value: '男', isDefault: true }] },
      };
    });
    // Views take the lists apart: each list itself must fill, and what it feeds redraws.
    const { sys_user_sex, broken } = useDict('sys_user_sex', 'broken');
    const labels = computed(() => selectDictLabel(sys_user_sex, '1'));
    expect(sys_user_sex).toEqual([]);
    expect(labels.value).toBe('');
    await flushPromises();
    expect(sys_user_sex).toEqual([{ label: '男', value: '1', isDefault: true }]);
    expect(labels.value).toBe('男');
    expect(broken).toEqual([]);
    expect(getDictData).toHaveBeenCalledTimes(2);
  });
});
