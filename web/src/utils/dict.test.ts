import { describe, expect, it, vi } from 'vitest';
import { flushPromises } from '@vue/test-utils';
import { computed } from 'vue';
import { getOptionValue, selectDictLabel, useDict } from './dict';
import { getDictData } from '@/api/dict';

vi.mock('@/api/dict', () => ({ getDictData: vi.fn() }));

describe('selectDictLabel', () => {
  const options = [
    { label: '否', value: '0' },
    { label: '是', value: '1' },
  ];
  it.each([
    ['number matches text', 1, '是'],
    ['text matches text', '0', '否'],
    ['no match', 2, ''],
  ])('%s', (_name, value, expected) => {
    expect(selectDictLabel(options, value)).toBe(expected);
  });

  it('joins the labels of every match', () => {
    expect(selectDictLabel([...options, { label: '对', value: 1 }], '1')).toBe('是对');
  });
});

describe('getOptionValue', () => {
  const list = [
    { key: '1', value: '男', name: 'm' },
    { key: 2, value: '女', name: 'f' },
  ];
  it.each([
    ['number finds a text key', 1, 'key', 'value', '男'],
    ['a number key never matches (texts compared)', 2, 'key', 'value', undefined],
    ['other fields', 'm', 'name', 'key', '1'],
  ])('%s', (_name, value, keyField, valueField, expected) => {
    expect(getOptionValue(value, list, keyField, valueField)).toBe(expected);
  });
});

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
