import { describe, expect, it } from 'vitest';
import { createI18n } from 'vue-i18n';
import zhCn from '../src/i18n/lang/zh-cn';
import en from '../src/i18n/lang/en';
import zhTw from '../src/i18n/lang/zh-tw';
import { mergePageMessages } from '../src/i18n/merge';
import { compileMessageModule, compileTable } from './precompiledMessages';

type Table = { [key: string]: string | Table };

const keys = (t: Table, prefix = ''): string[] =>
  Object.entries(t).flatMap(([k, v]) =>
    typeof v === 'string' ? [`${prefix}${k}`] : keys(v, `${prefix}${k}.`),
  );

// Formats every key of a table with the same arguments, once from the texts (compiled when
// used, as in development and tests) and once from the build's compiled trees.
function formatBoth(table: Table, args: Record<string, unknown> = { n: 7, name: 'Zhang' }) {
  const make = (message: unknown) =>
    createI18n({ legacy: false, locale: 'x', messages: { x: message as Table } }).global;
  const texts = make(table);
  const trees = make(compileTable(table));
  return keys(table).map((key) => [key, texts.t(key, args), trees.t(key, args)]);
}

describe('messages compiled at build time', () => {
  it('format like the texts for every message syntax', () => {
    const table: Table = {
      plain: '欢迎回来！',
      named: '{n}s后重发',
      list: '第 {0} 页',
      linked: '@:plain {name}',
      plural: 'no apples | one apple | {n} apples',
      literal: "{'@'} and {'{'}",
      nested: { deeper: 'Hello, {name}' },
    };
    for (const [key, fromText, fromTree] of formatBoth(table)) {
      expect(fromTree, key).toBe(fromText);
    }
    expect(formatBoth(table).find(([key]) => key === 'named')?.[2]).toBe('7s后重发');
  });

  it('format every shell and page message of every language like the texts', async () => {
    const pages = mergePageMessages(import.meta.glob('../src/i18n/pages/**/*.ts', { eager: true }));
    const shells = { 'zh-cn': zhCn, en, 'zh-tw': zhTw };
    for (const [lang, shell] of Object.entries(shells)) {
      const table = { ...shell, ...pages[lang as keyof typeof pages] } as Table;
      for (const [key, fromText, fromTree] of formatBoth(table)) {
        expect(fromTree, `${lang} ${key}`).toBe(fromText);
      }
    }
  });

  it('keeps the default and named exports of a message module', async () => {
    const code = "export default { a: 'A {n}' };\nexport const en = { b: 'B' };";
    const out = await compileMessageModule(code);
    const mod = await import(`data:text/javascript,${encodeURIComponent(out)}`);
    expect(Object.keys(mod).sort()).toEqual(['default', 'en']);
    expect(mod.default.a).toEqual(compileTable('A {n}'));
    expect(typeof mod.en.b).toBe('object');
  });

  it.each([
    ['an unclosed placeholder', 'Hello {name'],
    ['an empty link', 'see @:'],
  ])('stops at %s, naming the message', (_, text) => {
    expect(() => compileTable({ page: { broken: text } })).toThrow(/page\.broken/);
  });
});
