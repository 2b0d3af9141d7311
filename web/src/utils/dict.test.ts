import { describe, expect, it } from 'vitest';
import { getOptionValue, selectDictLabel } from './dict';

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
