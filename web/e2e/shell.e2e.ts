import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { SEED_PASSWORD, sessionState, signIn } from './harness';
import { pagePerTest } from './pagePerTest';

let page: Page;
pagePerTest((opened) => ({ page } = opened));

const tabs = (p: Page) => p.locator('.layout-navbars-tagsview-ul-li');
const activeTab = (p: Page) => p.locator('.layout-navbars-tagsview-ul-li.is-active');
const tabOf = (p: Page, title: string) => tabs(p).filter({ hasText: title });

interface Menu {
  path: string;
  meta?: { title?: string; isLink?: string; isHide?: boolean | number };
  children?: Menu[];
}

interface MenuPage {
  path: string;
  title: string;
  parents: string[];
}

/** Visible plain pages of the user's menu (no parameters, no links), in menu order. */
async function menuPages(): Promise<MenuPage[]> {
  const pages: MenuPage[] = [];
  const walk = (list: Menu[], parents: string[]) => {
    for (const m of list) {
      if (m.meta?.isHide) continue;
      const title = m.meta?.title ?? '';
      if (m.children?.length) walk(m.children, [...parents, title]);
      else if (!m.path.includes(':') && !m.meta?.isLink)
        pages.push({ path: m.path, title, parents });
    }
  };
  walk(((await sessionState(page)).userMenu ?? []) as Menu[], []);
  return pages;
}

/** Opens a page through the side menu (a navigation inside the page, no reload). */
async function openFromMenu(entry: MenuPage): Promise<void> {
  for (const parent of entry.parents) {
    const sub = page
      .locator('.layout-aside .el-sub-menu')
      .filter({ has: page.locator('.el-sub-menu__title', { hasText: parent }) })
      .first();
    const open = await sub.evaluate((el) => el.classList.contains('is-opened'));
    if (!open) await sub.locator('.el-sub-menu__title').first().click();
  }
  const item = page.locator('.layout-aside .el-menu-item', { hasText: entry.title });
  await item.waitFor({ state: 'visible' });
  await item.click();
  await page.waitForURL((url) => url.pathname === entry.path);
  await activeTab(page).filter({ hasText: entry.title }).waitFor();
}

// Server answers (password checks hash the password) can take a while on a busy machine.
const poll = <T>(fn: () => T | Promise<T>) => expect.poll(fn, { timeout: 15_000 });

const themeConfig = (p: Page) =>
  p.evaluate(() => JSON.parse(localStorage.getItem('themeConfig') ?? 'null'));

describe('shell', () => {
  it('opens on the defaults layout in simplified Chinese, titled after the page', async () => {
    await signIn(page, 'admin');
    await page.goto('/home');
    await poll(() => page.title()).toBe('首页 - 岚溪眼科订单管理系统');
    await page.locator('.layout-aside').waitFor();
    await expect
      .poll(() => page.locator('.layout-navbars-breadcrumb-user-link').innerText())
      .toBe('admin');
    // The home tab is affixed: no close icon.
    await poll(() => tabOf(page, '首页').locator('.tab-close').count()).toBe(0);
  });

  it('closes tabs by the rules: right neighbour, then the new last tab', async () => {
    await signIn(page, 'admin');
    // The first page after sign-in has its tab beside the home tab; three more pages follow.
    await activeTab(page).waitFor();
    const landing = new URL(page.url()).pathname;
    const before = await tabs(page).count();
    // Administration pages: the order lists greet with a reminder box that would cover the menu.
    const [a, b, c] = (await menuPages()).filter(
      (p) => p.path.startsWith('/system/') && p.path !== landing,
    );
    expect(c, 'the admin menu has at least three administration pages').toBeDefined();
    for (const entry of [a, b, c]) await openFromMenu(entry);
    await poll(() => tabs(page).count()).toBe(before + 3);

    await tabOf(page, b.title).click();
    await page.waitForURL((url) => url.pathname === b.path);
    await tabOf(page, b.title).locator('.tab-close').click();
    await page.waitForURL((url) => url.pathname === c.path);
    await poll(() => tabs(page).count()).toBe(before + 2);

    await tabOf(page, c.title).locator('.tab-close').click();
    await page.waitForURL((url) => url.pathname === a.path);
    await poll(() => activeTab(page).innerText()).toContain(a.title);

    // Close all from the context menu keeps only the home tab and shows it.
    await tabOf(page, a.title).click({ button: 'right' });
    await page.locator('.custom-contextmenu li[data-action="closeAll"]').click();
    await page.waitForURL((url) => url.pathname === '/home');
    await poll(() => tabs(page).count()).toBe(1);
    const saved = await page.evaluate(() =>
      JSON.parse(sessionStorage.getItem('tagsViewList') ?? '[]'),
    );
    expect(saved.map((t: { path: string }) => t.path)).toEqual(['/home']);
  });

  it('switches to English without a reload', async () => {
    await signIn(page, 'admin');
    await page.goto('/home');
    await page.evaluate(() => ((window as unknown as { marker: number }).marker = 7));
    await page.locator('.icon-fuhao-zhongwen').click();
    await page.getByRole('menuitem', { name: 'English' }).click();

    await page.locator('.layout-navbars-breadcrumb-user-link').click();
    const userMenu = page.locator('.el-dropdown-menu__item:visible');
    await poll(() => userMenu.allInnerTexts()).toEqual(['home page', 'Log out']);
    expect(await page.evaluate(() => (window as unknown as { marker?: number }).marker)).toBe(7);
    await poll(() => page.title()).toBe('home page - 岚溪眼科订单管理系统');
    expect((await themeConfig(page)).globalI18n).toBe('en');
    await page.locator('.icon-fuhao-yingwen').waitFor();
  });

  it('restores every default with 一键恢复默认', async () => {
    await signIn(page, 'admin');
    await page.goto('/home');
    const primary = () =>
      page.evaluate(() =>
        getComputedStyle(document.documentElement).getPropertyValue('--el-color-primary').trim(),
      );
    await page.locator('.icon-skin').click();
    const picker = page.locator('[data-key="primary"] .el-color-picker__trigger');
    await picker.click();
    const panel = page.locator('.el-color-picker-panel:visible');
    await panel.locator('input').fill('#ff0000');
    await panel.locator('input').press('Enter');
    await panel.getByRole('button', { name: '确定' }).click();
    await poll(async () => (await primary()).toLowerCase()).toBe('#ff0000');
    expect((await themeConfig(page)).primary.toLowerCase()).toBe('#ff0000');

    await page.getByRole('button', { name: '一键恢复默认' }).click();
    await page.waitForLoadState('load');
    await poll(primary).toBe('#409eff');
    await poll(async () => (await themeConfig(page))?.primary ?? '#409eff').toBe('#409eff');
  });

  it('unlocks the lock screen only with the signed-in user’s password', async () => {
    await signIn(page, 'admin');
    await page.goto('/home');
    await page.evaluate(() => {
      const cfg = JSON.parse(localStorage.getItem('themeConfig') ?? '{}');
      localStorage.setItem(
        'themeConfig',
        JSON.stringify({ ...cfg, isLockScreen: true, lockScreenTime: 1 }),
      );
    });
    await page.reload();
    const panel = page.locator('.layout-lock-screen-date');
    await panel.waitFor();
    await expect
      .poll(() => page.locator('.layout-lock-screen-date-top-text').innerText())
      .toBe('上滑解锁');

    // Drag the clock panel up past 400 px.
    const box = (await panel.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height - 10);
    await page.mouse.down();
    for (let dy = 50; dy <= 500; dy += 50) {
      await page.mouse.move(box.x + box.width / 2, box.y + box.height - 10 - dy);
    }
    await page.mouse.up();
    const input = page.getByPlaceholder('请输入密码');
    await input.waitFor();

    await input.fill('not-the-password');
    await input.press('Enter');
    await page.locator('.layout-lock-screen-login-error').waitFor();
    expect((await themeConfig(page)).isLockScreen).toBe(true);
    await poll(() => page.locator('.layout-lock-screen').count()).toBe(1);
    // The refusal leaves the focus in the field, for the next try.
    await poll(() => page.evaluate(() => document.activeElement?.getAttribute('placeholder'))).toBe(
      '请输入密码',
    );

    await input.fill(SEED_PASSWORD);
    await input.press('Enter');
    await page.locator('.layout-lock-screen').waitFor({ state: 'detached' });
    const cfg = await themeConfig(page);
    expect([cfg.isLockScreen, cfg.lockScreenTime]).toEqual([false, 30]);
  });

  it('ends the session after repeated wrong unlock passwords', async () => {
    await signIn(page, 'admin');
    await page.goto('/home');
    await page.locator('.layout-aside').waitFor();
    await page.evaluate(() => {
      const cfg = JSON.parse(localStorage.getItem('themeConfig') ?? '{}');
      localStorage.setItem(
        'themeConfig',
        JSON.stringify({ ...cfg, isLockScreen: true, lockScreenTime: 1 }),
      );
    });
    await page.reload();
    const panel = page.locator('.layout-lock-screen-date');
    await panel.waitFor();
    const box = (await panel.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height - 10);
    await page.mouse.down();
    for (let dy = 50; dy <= 500; dy += 50) {
      await page.mouse.move(box.x + box.width / 2, box.y + box.height - 10 - dy);
    }
    await page.mouse.up();
    const input = page.getByPlaceholder('请输入密码');
    const expiry = page.getByText('登录状态已过期，请重新登录');
    let attempts = 0;
    for (let i = 1; i <= 6 && attempts === 0; i++) {
      await input.fill(`wrong-${i}`); // typing clears the previous error
      await input.press('Enter');
      // Each answer either shows the error under the box or ends the session.
      await page.locator('.layout-lock-screen-login-error').or(expiry).first().waitFor();
      if (await expiry.isVisible()) attempts = i;
    }
    await expiry.waitFor();
    expect(attempts).toBeGreaterThanOrEqual(5);

    // Confirming the alert ends the session: the sign-in page, not the lock screen.
    await page.getByRole('button', { name: '确定' }).click();
    await page.waitForURL((url) => url.pathname === '/login');
    expect(await page.locator('.layout-lock-screen').count()).toBe(0);
    expect((await sessionState(page)).token).toBeUndefined();
  });

  it('keeps the spreadsheet, zip and chart libraries off the sign-in page', async () => {
    const scripts: string[] = [];
    page.on('request', (r) => {
      if (r.resourceType() === 'script') scripts.push(new URL(r.url()).pathname);
    });
    await page.goto('/login');
    await page.locator('img.login-content-code').waitFor();
    await page.waitForLoadState('networkidle');
    expect(scripts.length).toBeGreaterThan(0);
    expect(scripts.filter((s) => /exceljs|jszip|echarts/i.test(s))).toEqual([]);
  });
});
