// A store's session ends on the server (signed out elsewhere) while the store is in the middle
// of an order action: the session-expiry alert is the one reaction, with no toast of the order
// view beside it, and confirming it leads to the sign-in page. A store PC left on an order list
// signs out after the idle time-out although the list keeps polling.
import { createHash } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchBrowser, newPage, runSql, sessionState, signIn, toasts } from './harness';
import { api, confirmBox, openOrderList, rowOf, SLOW } from './orderPages';

const CUSTOMER = `会话测试${Date.now() % 100000}`;

let browser: Browser;
let context: BrowserContext;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
  ({ context, page } = await newPage(browser));
});
afterAll(async () => {
  await context?.close();
  await browser?.close();
});

describe('session ended during an order action', () => {
  it(
    'shows exactly one alert and no other toast',
    async () => {
      await signIn(page, 'store1');
      const token = (await sessionState(page)).token!;
      const { orderId: base } = await api<{ orderId: string }>(
        token,
        'GET',
        'order/okglass/preadd',
      );
      const orderId = `${base}0`;
      await api(token, 'POST', 'order/okglass/add', {
        orderId,
        orderType: 'afd',
        customerName: CUSTOMER,
        age: 12,
        eyeSide: 'R',
        phone: '13812345678',
        shippingAddress: '杭州市测试路 1 号',
        contactPerson: '测试联系人',
        sphere: -2.25,
        fk3Mm: 42.3,
        reduction: -2.5,
        positioningArc: 42.25,
        orderDiameter: 10.6,
        afdInfo: '3档',
        lensType: 'AFD片',
        notes: '',
      });
      await openOrderList(page, 'OK镜订单', CUSTOMER);

      // The store starts deleting the order; the session ends before it confirms.
      await rowOf(page, orderId).getByRole('button', { name: '删除' }).click();
      const question = page.locator('.el-message-box', { hasText: `删除订单 ${orderId}` });
      await question.waitFor();
      await api(token, 'GET', 'system/logout');
      const answered = page.waitForResponse(
        (r) => r.url().includes('/order/okglass/setStatus') && r.request().method() !== 'OPTIONS',
      );
      await confirmBox(page, `删除订单 ${orderId}`);
      expect(await (await answered).json()).toMatchObject({ code: 401 });

      const alert = page.locator('.el-message-box', { hasText: '登录状态已过期，请重新登录' });
      await alert.waitFor();
      // The screen lock of the action is lifted, and nothing else speaks. The question fades
      // out while the answer travels, so it may still be leaving when the alert arrives.
      await page.locator('.el-loading-mask.is-fullscreen').waitFor({ state: 'detached' });
      await question.waitFor({ state: 'detached' });
      await page.waitForLoadState('networkidle');
      expect(await page.locator('.el-message-box').filter({ visible: true }).count()).toBe(1);
      expect(await toasts(page)).toEqual([]);

      await alert.getByRole('button', { name: '确定' }).click();
      await page.waitForURL((url) => url.pathname === '/login');
      expect((await sessionState(page)).token).toBeUndefined();
    },
    SLOW,
  );
});

// The server's idle time-out of the test stack (its default).
const IDLE_SECONDS = 120 * 60;

/**
 * Moves the session's last activity back in the server's database so that it ends in `left`
 * seconds, and makes the server read its sessions again (a new auth epoch).
 */
function idleAlmostOut(token: string, left: number) {
  const hash = createHash('sha256').update(token).digest('hex');
  runSql(
    inject('dataDir'),
    `UPDATE sys_session SET last_seen_unix = CAST(strftime('%s', 'now') AS INTEGER) - ${
      IDLE_SECONDS - left
    } WHERE token_hash = '${hash}'; UPDATE auth_epoch SET value = value + 1 WHERE id = 1;`,
  );
}

describe('a store PC left on an order list', () => {
  it(
    'signs out after the idle time-out although the list polls, with the usual alert',
    async () => {
      await signIn(page, 'store1');
      const token = (await sessionState(page)).token!;
      await openOrderList(page, 'OK镜订单', CUSTOMER);
      const asked = () =>
        page.waitForResponse(
          (r) => r.url().includes('/api/v1/order/changes') && r.request().method() === 'GET',
        );
      // The list asks the feed now (it asks on focus too), while the session has 4 s left:
      // that question must not renew it.
      idleAlmostOut(token, 4);
      let answer = asked();
      await page.evaluate(() => window.dispatchEvent(new Event('focus')));
      const before = await answer;
      expect(before.request().headers()['x-lanxi-background']).toBe('1');
      expect(await before.json()).toMatchObject({ code: 0 });

      await page.waitForTimeout(5000);
      answer = asked();
      await page.evaluate(() => window.dispatchEvent(new Event('focus')));
      expect(await (await answer).json()).toMatchObject({ code: 401 });
      const alert = page.locator('.el-message-box', { hasText: '登录状态已过期，请重新登录' });
      await alert.waitFor();
      expect(await toasts(page)).toEqual([]);
      await alert.getByRole('button', { name: '确定' }).click();
      await page.waitForURL((url) => url.pathname === '/login');
      expect((await sessionState(page)).token).toBeUndefined();
    },
    SLOW,
  );
});
