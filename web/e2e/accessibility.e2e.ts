// axe-core's WCAG 2.1 A/AA rules over the sign-in page, every menu page of each seeded role,
// the order forms, the personal centre and the dialogs, drawers and lock screen: no critical or
// serious finding but the colours the design names. (Every step of the order forms, filled in,
// is checked by keyboard.e2e.ts on its way through.)
import { afterEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { axeFindings, type Finding } from './a11y';
import { plainPages, sessionState, signIn, type Account, type Menu } from './harness';
import { pagePerTest } from './pagePerTest';

let page: Page;
pagePerTest((opened) => ({ page } = opened));

/** The user's plain menu pages (no parameters, no links), in menu order. */
async function menuPaths(): Promise<string[]> {
  return plainPages(((await sessionState(page)).userMenu ?? []) as Menu[]);
}

/** Findings keyed by where they were seen, so a failure names the page and the state. */
const seen: Record<string, Finding[]> = {};

async function check(where: string) {
  const findings = await axeFindings(page);
  if (findings.length > 0) seen[where] = findings;
  return findings;
}

async function settle() {
  await page.waitForLoadState('networkidle');
  // Transitions of dialogs and tabs end before the rules read colours.
  await page.waitForTimeout(400);
}

/** Closes the pending-orders reminder if the page shows it, after checking it. */
async function checkReminder(where: string) {
  const box = page.locator('.el-message-box', { hasText: '待处理订单提醒' });
  if (!(await box.isVisible())) return;
  await check(`${where} (reminder)`);
  await box.getByRole('button', { name: '我知道了' }).click();
  await box.waitFor({ state: 'hidden' });
  await settle();
}

/** Opens a dialog with `open`, checks the page with it shown and closes it with Escape. */
async function checkDialog(where: string, open: () => Promise<void>, selector = '.el-dialog') {
  await open();
  await page.locator(selector).filter({ visible: true }).first().waitFor();
  await settle();
  await check(where);
  await page.keyboard.press('Escape');
  const ask = page.locator('.el-message-box', { hasText: '已填写的内容尚未提交' });
  await page.waitForTimeout(300);
  if (await ask.isVisible()) await ask.getByRole('button', { name: '确定' }).click();
  await page.locator(selector).filter({ visible: true }).first().waitFor({ state: 'hidden' });
}

function expectClean() {
  expect(seen).toEqual({});
}

describe('accessibility (axe-core, WCAG 2.1 A/AA)', () => {
  afterEach(() => {
    for (const key of Object.keys(seen)) delete seen[key];
  });

  it('the sign-in page, both tabs', async () => {
    await page.goto('/login');
    await page.locator('img.login-content-code').waitFor();
    await settle();
    await check('/login (account)');
    await page.getByRole('tab', { name: '邮箱验证码登录' }).click();
    await settle();
    await check('/login (e-mail)');
    expectClean();
  });

  const THEMED: [Account, 'light' | 'dark'][] = (['admin', 'reviewer', 'store1'] as const).flatMap(
    (account) => [
      [account, 'light'],
      [account, 'dark'],
    ],
  );
  it.each(THEMED)(
    'every menu page of %s, with its add dialogs, in the %s theme',
    async (account, theme) => {
      if (theme === 'dark') {
        await page.addInitScript(() =>
          localStorage.setItem('themeConfig', JSON.stringify({ isIsDark: true })),
        );
      }
      await signIn(page, account);
      const paths = await menuPaths();
      expect(paths.length).toBeGreaterThan(1);
      for (const path of paths) {
        await page.goto(path);
        await settle();
        await checkReminder(path);
        await check(path);
        // The first add button of an administration list opens its editor.
        const add = page
          .locator('.layout-main button')
          .filter({ hasText: /^\s*新增/ })
          .filter({ visible: true })
          .first();
        if (await add.count()) await checkDialog(`${path} (add dialog)`, () => add.click());
      }
      expectClean();
    },
    600_000,
  );

  it('the order forms of a store, each step it reaches empty', async () => {
    await signIn(page, 'store1');
    const chooser = async () => {
      await page.goto('/order/addOkglassOrder');
      await settle();
    };
    for (const design of ['afd', 'norm', 'high']) {
      await chooser();
      await checkDialog(
        `OK-lens form ${design}`,
        () => page.locator(`.product-tile[data-design="${design}"]`).first().click(),
        '.okglass-order-dialog',
      );
    }
    await chooser();
    await checkDialog(
      'partner form',
      () => page.locator('.partner-tile').first().click(),
      '.tiantong-order-dialog',
    );
    await page.goto('/order/customLensProduct');
    await settle();
    await page.getByRole('tab', { name: '视清晰系列' }).click();
    await checkDialog(
      'custom lens form',
      () => page.getByRole('button', { name: '视清晰-非球面' }).click(),
      '.custom-order-dialog',
    );
    expectClean();
  });

  it('the personal centre and its password dialog, the drawers and the lock screen', async () => {
    await signIn(page, 'admin');
    await page.goto('/personal');
    await settle();
    await check('/personal');
    await checkDialog('password dialog', () =>
      page.getByRole('button', { name: '立即修改' }).click(),
    );
    // The top bar's layout icon is a button of the keyboard: Enter opens the drawer, and the
    // focus is back on the icon once Escape has closed it.
    const layout = page.getByRole('button', { name: '布局配置' });
    await checkDialog(
      'settings drawer',
      async () => {
        await layout.focus();
        await page.keyboard.press('Enter');
      },
      '.el-drawer',
    );
    await expect.poll(() => layout.evaluate((el) => el === document.activeElement)).toBe(true);
    await page.goto('/monitor/operLog');
    await settle();
    await checkDialog(
      'operation log drawer',
      () => page.locator('tr.el-table__row').first().getByRole('button', { name: '详情' }).click(),
      '.el-drawer',
    );
    await page.evaluate(() => {
      const cfg = JSON.parse(localStorage.getItem('themeConfig') ?? '{}');
      localStorage.setItem(
        'themeConfig',
        JSON.stringify({ ...cfg, isLockScreen: true, lockScreenTime: 1 }),
      );
    });
    await page.reload();
    const panel = page.getByRole('button', { name: '上滑解锁' });
    await panel.waitFor();
    await settle();
    await check('lock screen');
    // The clock panel has the focus; Enter slides it away and the password field takes it.
    await expect.poll(() => panel.evaluate((el) => el === document.activeElement)).toBe(true);
    await page.keyboard.press('Enter');
    const unlock = page.getByPlaceholder('请输入密码');
    await expect.poll(() => unlock.evaluate((el) => el === document.activeElement)).toBe(true);
    await settle();
    await check('lock screen (unlock box)');
    expectClean();
  });
});
