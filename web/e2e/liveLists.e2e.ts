// Order lists that stay current, with two browsers: the store's and the reviewer's OK-lens lists
// are open, filtered to one customer, when the store places an order; the reviewer's list shows
// it within 12 s without a click and its reminder counts it. The reviewer rejects it; the store's
// list shows the rejection by itself, keeping its filter, ticks and scroll position, a desktop
// notification names the order and the reason (the permission granted to the page's origin, the
// `Notification` calls recorded), and a click on it opens the order's detail.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { apiToken, launchBrowser, newPage, signIn, WEB_ORIGIN } from './harness';
import { afdOrder, api, closeReminder, openOrderList, rowOf, SLOW } from './orderPages';

const customer = `活单${String(Date.now()).slice(-6)}`;
const LIVE_WAIT = 12_000;

interface Notices {
  calls: { title: string; body: string }[];
  shown: Notification[];
}

// Records every notification the page raises, then raises it as the browser would.
function recordNotifications() {
  const Original = window.Notification;
  const record = { calls: [], shown: [] } as Notices;
  (window as unknown as { orderNotices: Notices }).orderNotices = record;
  class Recorded extends Original {
    static override get permission() {
      return Original.permission;
    }
    static override requestPermission() {
      return Original.requestPermission();
    }
    constructor(title: string, options?: NotificationOptions) {
      super(title, options);
      record.calls.push({ title, body: options?.body ?? '' });
      record.shown.push(this);
    }
  }
  window.Notification = Recorded as typeof Notification;
}

const notices = (page: Page) =>
  page.evaluate(() => (window as unknown as { orderNotices: Notices }).orderNotices.calls);

// The store's window is low enough for its list page to scroll.
const LOW_WINDOW = { width: 1440, height: 420 };
const MAIN_SCROLL = '.layout-main-scroll > .el-scrollbar__wrap';

async function openLiveList(
  browser: Browser,
  account: 'store1' | 'reviewer',
  viewport?: typeof LOW_WINDOW,
) {
  const { context, page } = await newPage(browser, viewport);
  await context.grantPermissions(['notifications'], { origin: WEB_ORIGIN });
  await page.addInitScript(recordNotifications);
  await signIn(page, account);
  await openOrderList(page, 'OK镜订单', customer, false);
  return page;
}

describe('order lists that stay current', () => {
  let storeBrowser: Browser;
  let reviewerBrowser: Browser;
  let store: Page;
  let reviewer: Page;

  beforeAll(async () => {
    [storeBrowser, reviewerBrowser] = await Promise.all([launchBrowser(), launchBrowser()]);
    store = await openLiveList(storeBrowser, 'store1', LOW_WINDOW);
    reviewer = await openLiveList(reviewerBrowser, 'reviewer');
  }, 2 * SLOW);
  afterAll(async () => {
    await storeBrowser?.close();
    await reviewerBrowser?.close();
  });

  it(
    'shows a new order to the reviewer and a rejection to the store without a click',
    async () => {
      const storeToken = await apiToken('store1');
      const { orderId: base } = await api<{ orderId: string }>(
        storeToken,
        'GET',
        'order/okglass/preadd',
      );
      const orderId = `${base}0`;
      await api(
        storeToken,
        'POST',
        'order/okglass/add',
        afdOrder({ orderId, customerName: customer }),
      );

      await rowOf(reviewer, orderId).waitFor({ timeout: LIVE_WAIT });
      expect(await closeReminder(reviewer)).toMatch(/有待确认订单:\s*1\s*个/);
      await rowOf(store, orderId).waitFor({ timeout: LIVE_WAIT });
      await closeReminder(store);

      const [placed] = await api<{ orderList: { id: number }[] }>(
        storeToken,
        'GET',
        `order/okglass/list?customerName=${encodeURIComponent(customer)}`,
      ).then((data) => data.orderList);
      // The store ticks the order for printing; the reload in place keeps the tick and the filter.
      await rowOf(store, orderId).locator('.el-checkbox').click();
      const scrolled = await store.locator(MAIN_SCROLL).evaluate((wrap) => {
        wrap.scrollTop = wrap.scrollHeight;
        return wrap.scrollTop;
      });
      expect(scrolled).toBeGreaterThan(0);
      const reviewerToken = await apiToken('reviewer');
      await api(reviewerToken, 'PUT', 'order/okglass/setStatus', {
        id: placed.id,
        status: 'rejected',
        rejectReason: '轴位与验光单不符',
      });

      await rowOf(store, orderId).filter({ hasText: '驳回修改' }).waitFor({ timeout: LIVE_WAIT });
      expect(await closeReminder(store)).toMatch(/需重提订单:\s*1\s*个/);
      expect(await rowOf(store, orderId).locator('.el-checkbox.is-checked').count()).toBe(1);
      expect(await store.getByPlaceholder('请输入客户姓名').inputValue()).toBe(customer);
      expect(await store.locator(MAIN_SCROLL).evaluate((wrap) => wrap.scrollTop)).toBe(scrolled);
      expect(await notices(store)).toEqual([
        { title: `订单被驳回：${orderId}`, body: '轴位与验光单不符' },
      ]);

      await store.evaluate(() => {
        const shown = (window as unknown as { orderNotices: Notices }).orderNotices.shown[0];
        shown.onclick?.call(shown, new Event('click'));
      });
      await store.locator('.el-dialog', { hasText: 'AFD订单详情' }).waitFor();
    },
    SLOW,
  );
});
