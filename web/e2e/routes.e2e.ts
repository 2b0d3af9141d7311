import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { API_ORIGIN, countRequests, plainPages, sessionState, signIn, type Menu } from './harness';
import { pagePerTest } from './pagePerTest';

let page: Page;
pagePerTest((opened) => ({ page } = opened));

// The deepest plain page of the menu tree.
function deepestPage(menus: Menu[]): string {
  return plainPages(menus, true).reduce(
    (best, path) => (path.split('/').length > best.split('/').length ? path : best),
    '',
  );
}

const MENU_PATH = '/api/v1/system/user/getUserMenus';

describe('routes', () => {
  it('rebuilds the routes from the session on reload, without asking the server', async () => {
    await signIn(page, 'admin');
    const deep = deepestPage(((await sessionState(page)).userMenu ?? []) as Menu[]);
    expect(deep.split('/').length).toBeGreaterThan(2);
    await page.goto(deep);
    const asked = await countRequests(page, MENU_PATH, async () => {
      await page.reload();
      await page.waitForLoadState('networkidle');
    });
    expect(asked).toBe(0);
    expect(new URL(page.url()).pathname).toBe(deep);
    // The shell is drawn again: the application itself loaded at the deep address.
    await page.locator('.layout-navbars-breadcrumb-user-link').waitFor();
    expect(await page.getByText('地址输入错误，请重新输入地址~').count()).toBe(0);
  });

  it('fetches the menu once when the session lacks it', async () => {
    await signIn(page, 'store1');
    await page.evaluate(() => sessionStorage.removeItem('userMenu'));
    const asked = await countRequests(page, MENU_PATH, async () => {
      await page.goto('/personal');
      await page.getByText('更新个人信息').waitFor();
    });
    expect(asked).toBe(1);
    expect((await sessionState(page)).userMenu).not.toBeNull();
  });

  it('shows the not-found page for an unknown address; 返回首页 leads to /home', async () => {
    await signIn(page, 'store1');
    await page.goto('/no/such/page');
    await page.getByText('地址输入错误，请重新输入地址~').waitFor();
    expect(new URL(page.url()).pathname).toBe('/no/such/page');
    await page.getByRole('button', { name: '返回首页' }).click();
    await page.waitForURL((url) => url.pathname === '/home');
  });

  it('on an ended session shows the expiry alert; 确定 clears the session and shows /login', async () => {
    await signIn(page, 'store2');
    const { token } = await sessionState(page);
    // End the session behind the page's back.
    await fetch(`${API_ORIGIN}/api/v1/system/logout`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    await page.goto('/personal');
    const box = page.locator('.el-message-box');
    await box.getByText('登录状态已过期，请重新登录').waitFor();
    expect(await box.locator('.el-message-box__title').innerText()).toBe('提示');
    await box.getByRole('button', { name: '确定' }).click();
    await page.waitForURL((url) => url.pathname === '/login');
    const state = await sessionState(page);
    expect(state).toEqual({ token: undefined, userInfo: null, userMenu: null, permissions: null });
  });
});

describe('sign-out', () => {
  const openSignOut = async () => {
    await page.locator('.layout-navbars-breadcrumb-user-link').click();
    await page.getByText('退出登录').click();
    await page.getByText('此操作将退出登录, 是否继续?').waitFor();
  };

  it('cancelling keeps the session; confirming ends it and shows /login', async () => {
    await signIn(page, 'store1');
    await page.evaluate(() =>
      localStorage.setItem('themeConfig', JSON.stringify({ layout: 'defaults' })),
    );
    const before = await sessionState(page);
    await openSignOut();
    await page.getByRole('button', { name: '取消' }).click();
    expect((await sessionState(page)).token).toBe(before.token);

    await openSignOut();
    await page.getByRole('button', { name: '确定' }).click();
    await page.waitForURL((url) => url.pathname === '/login');
    expect(await sessionState(page)).toEqual({
      token: undefined,
      userInfo: null,
      userMenu: null,
      permissions: null,
    });
    expect(await page.evaluate(() => localStorage.getItem('themeConfig'))).not.toBeNull();
    // The old token is dead on the server too.
    const answer = await fetch(`${API_ORIGIN}/api/v1/system/personal/getPersonalInfo`, {
      headers: { Authorization: `Bearer ${before.token}` },
    });
    expect(((await answer.json()) as { code: number }).code).toBe(401);
  });
});
