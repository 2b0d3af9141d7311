import { describe, expect, it } from 'vitest';
import { documentTitle } from './title';

const messages: Record<string, string> = { 'message.router.home': '首页' };
const t = (key: string) => messages[key] ?? key;

describe('document title', () => {
  it.each([
    ['a translated route title', { path: '/home', meta: { title: 'message.router.home' } }, '首页'],
    ['a plain server title', { path: '/order', meta: { title: '订单列表' } }, '订单列表'],
    ['the sign-in title untranslated', { path: '/login', meta: { title: '登录' } }, '登录'],
    [
      'a tagsViewName query',
      { path: '/a', meta: { title: 'x' }, query: { tagsViewName: '订单 7' } },
      '订单 7',
    ],
    [
      'a tagsViewName per language',
      { path: '/a', params: { tagsViewName: '{"zh-cn":"详情","en":"Detail"}' } },
      'Detail',
    ],
  ])('uses %s', (_, route, title) => {
    expect(documentTitle(route, t, 'en', '岚溪眼科订单管理系统')).toBe(
      `${title} - 岚溪眼科订单管理系统`,
    );
  });

  it('falls back to the global title for an untitled page', () => {
    expect(documentTitle({ path: '/x' }, t, 'zh-cn', 'G')).toBe('G');
  });
});
