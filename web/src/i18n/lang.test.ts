import { describe, expect, it } from 'vitest';
import zhCn from './lang/zh-cn';
import en from './lang/en';
import zhTw from './lang/zh-tw';

type Table = { [key: string]: string | Table };
const keys = (t: Table, prefix = ''): string[] =>
  Object.entries(t).flatMap(([k, v]) =>
    typeof v === 'string' ? [`${prefix}${k}`] : keys(v, `${prefix}${k}.`),
  );

describe('shell message tables', () => {
  it.each([
    ['en', en],
    ['zh-tw', zhTw],
  ])('%s has every key of the simplified-Chinese table', (_, table) => {
    expect(keys(table).sort()).toEqual(keys(zhCn).sort());
  });
});
