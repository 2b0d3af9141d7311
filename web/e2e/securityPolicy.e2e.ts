// Data never runs as script: the start page's Content-Security-Policy refuses a planted inline
// script, and menu links planted in the database behind the server's checks are neither framed
// nor opened unless they are web addresses. (Every other browser test fails on any violation
// of the policy: e2e/cspSetup.ts.)
import { describe, expect, inject, it } from 'vitest';
import type { Page } from 'playwright-core';
import { runSql, signIn, takeCspViolations, toasts, WEB_ORIGIN } from './harness';
import { pagePerTest } from './pagePerTest';

let page: Page;
pagePerTest((opened) => ({ page } = opened));

const REFUSED = '链接地址无效：只能打开 http:// 或 https:// 开头的网址';

describe('Content-Security-Policy', () => {
  it('refuses an inline script planted in the page and reports it', async () => {
    await page.goto('/login');
    await page.locator('input[name="username"], input[placeholder*="用户名"]').first().waitFor();
    const ran = await page.evaluate(async () => {
      const script = document.createElement('script');
      script.textContent = 'window.__planted = "ran";';
      document.body.append(script);
      const image = document.createElement('img');
      image.setAttribute('src', 'x');
      image.setAttribute('onerror', 'window.__planted = "ran";');
      document.body.append(image);
      await new Promise((resolve) => setTimeout(resolve, 500));
      return (window as unknown as { __planted?: string }).__planted ?? 'nothing';
    });
    expect(ran).toBe('nothing');
    await expect.poll(() => takeCspViolations().some((v) => v.includes('script-src'))).toBe(true);
    // What the test planted is all that was refused.
    takeCspViolations();
  });
});

describe('asset answers', () => {
  it('carry the policy in the start page and forbid sniffing a type', async () => {
    const start = await fetch(`${WEB_ORIGIN}/system/user`);
    expect(start.headers.get('x-content-type-options')).toBe('nosniff');
    const html = await start.text();
    expect(html).toMatch(/<head>\s*<meta http-equiv="Content-Security-Policy"/);
    const script = html.match(/src="\.?\/?(assets\/js\/[^"]+\.js)"/)?.[1];
    expect(script).toBeDefined();
    const asset = await fetch(`${WEB_ORIGIN}/${script}`);
    expect(asset.headers.get('content-type')).toMatch(/javascript/);
    expect(asset.headers.get('x-content-type-options')).toBe('nosniff');
  });
});

describe('menu links from data', () => {
  it('frames and opens only web addresses', async () => {
    const dataDir = inject('dataDir');
    const plant = (name: string, title: string, path: string, view: string, link: string) =>
      `INSERT INTO sys_menu (pid, name, title, icon, menu_type, weigh, is_hide, path, component,
         is_link, link_url, is_iframe, is_cached, is_affix, redirect, created_at, updated_at)
       SELECT id, '${name}', '${title}', 'ele-Link', 1, 0, 0, '${path}', '${view}', 1, '${link}',
         ${view.endsWith('iframes') ? 1 : 0}, 0, 0, '', '2027-01-01 00:00:00',
         '2027-01-01 00:00:00' FROM sys_menu WHERE name = 'apiV1System';`;
    runSql(
      dataDir,
      plant(
        'apiV1PlantedFrame',
        '植入内嵌',
        '/system/plantedFrame',
        'layout/routerView/iframes',
        'javascript:top.__planted="frame"',
      ) +
        plant(
          'apiV1PlantedLink',
          '植入外链',
          '/system/plantedLink',
          'layout/routerView/link',
          ' JavaScript:top.__planted="link"',
        ),
    );
    try {
      await signIn(page, 'admin');
      const planted = () =>
        page.evaluate(() => (window as unknown as { __planted?: string }).__planted ?? 'nothing');

      await page.goto('/system/plantedFrame');
      await page.getByText(REFUSED).waitFor();
      expect(await page.locator('iframe').count()).toBe(0);
      expect(await planted()).toBe('nothing');

      await page.goto('/system/plantedLink');
      await page.getByText(REFUSED).waitFor();
      expect(await page.locator('a[href*="script" i]').count()).toBe(0);
      expect(await planted()).toBe('nothing');

      // The side menu opens a plain link in a new window: not this one.
      const group = page.locator('.el-sub-menu__title', { hasText: '系统管理' });
      const item = page.getByRole('menuitem', { name: '植入外链', exact: true });
      if (!(await item.isVisible())) await group.click();
      let opened = 0;
      page.context().on('page', () => opened++);
      await item.click();
      await expect.poll(() => toasts(page)).toContain(REFUSED);
      expect(opened).toBe(0);
      expect(await planted()).toBe('nothing');
    } finally {
      runSql(
        dataDir,
        "DELETE FROM sys_menu WHERE name IN ('apiV1PlantedFrame', 'apiV1PlantedLink');",
      );
    }
  });
});
