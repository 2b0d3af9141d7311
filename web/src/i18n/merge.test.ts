import { describe, expect, it } from 'vitest';
import { mergePageMessages } from './merge';

describe('page message files', () => {
  it('puts each file under message.<page> per language, default or named exports', () => {
    const merged = mergePageMessages({
      './pages/login.ts': { default: { 'zh-cn': { a: '登录' }, en: { a: 'Sign in' } } },
      './pages/order/list.ts': { 'zh-tw': { b: '訂單' } },
    });
    expect(merged['zh-cn']).toEqual({ login: { a: '登录' } });
    expect(merged.en).toEqual({ login: { a: 'Sign in' } });
    expect(merged['zh-tw']).toEqual({ 'order/list': { b: '訂單' } });
  });
});
