// Order lists that stay current and notices that never miss, with two browsers: the store's and
// the reviewer's OK-lens lists are open, filtered to one customer, when the store places an
// order; the reviewer's list shows it within 12 s without a click and its reminder counts it.
// The reviewer rejects it; the store's list shows the rejection by itself, keeping its filter,
// ticks and scroll position, a desktop notification names the order and the reason (the
// permission granted to the page's origin, the `Notification` calls recorded), and a click on
// it opens the order's detail. The notices come from the change feed, not from the rows shown:
// a store on page 2 of a filtered list, or on another page of the app, hears of a rejection and
// its click opens the order; a reviewer on page 3 hears of a new order. A reviewer away from
// the window (`document.hasFocus` false) keeps seeing and hearing of each new order while the
// auto-lock counts down and while the pending reminder stays unanswered.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { apiToken, launchBrowser, newPage, signIn, WEB_ORIGIN } from './harness';
import { recordedNotices, recordNotifications, type RecordedNotices } from './notices';
import {
  afdOrder,
  api,
  closeReminder,
  openMenu,
  openOrderList,
  rowOf,
  rows,
  SLOW,
} from './orderPages';

const customer = `活单${String(Date.now()).slice(-6)}`;
const LIVE_WAIT = 12_000;

/** Waits until the page has raised `count` notices titled `title`. */
async function noticed(page: Page, title: string, count = 1) {
  await page.waitForFunction(
    ([t, n]) =>
      (window as unknown as { orderNotices: RecordedNotices }).orderNotices.calls.filter(
        (c) => c.title === t,
      ).length >= (n as number),
    [title, count] as const,
    { timeout: LIVE_WAIT },
  );
}

/** Clicks the page's latest notice titled `title`, as the desktop would. */
async function clickNotice(page: Page, title: string) {
  await page.evaluate((t) => {
    const shown = (
      window as unknown as { orderNotices: RecordedNotices }
    ).orderNotices.shown.filter((n) => n.title === t);
    const latest = shown[shown.length - 1];
    latest.onclick?.call(latest, new Event('click'));
  }, title);
}

// A user away from the window: the page is not focused.
function awayFromWindow() {
  document.hasFocus = () => false;
}

/** A page of the account that records its notices, signed in. */
async function noticedPage(browser: Browser, account: 'store1' | 'reviewer', away = false) {
  const { context, page } = await newPage(browser);
  await context.grantPermissions(['notifications'], { origin: WEB_ORIGIN });
  await page.addInitScript(recordNotifications);
  if (away) await page.addInitScript(awayFromWindow);
  await signIn(page, account);
  return { context, page };
}

/** Places AFD orders for the customer as store1, one after another; their numbers in order. */
async function placeOrders(customerName: string, count: number): Promise<string[]> {
  const token = await apiToken('store1');
  const numbers: string[] = [];
  for (let i = 0; i < count; i++) {
    const { orderId: base } = await api<{ orderId: string }>(token, 'GET', 'order/okglass/preadd');
    const orderId = `${base}0`;
    await api(token, 'POST', 'order/okglass/add', afdOrder({ orderId, customerName }));
    numbers.push(orderId);
  }
  return numbers;
}

/** Rejects the order (found by its number among the customer's) as the reviewer. */
async function reject(customerName: string, orderId: string, rejectReason: string) {
  const token = await apiToken('reviewer');
  const query = new URLSearchParams({ pageNum: '1', pageSize: '100', customerName });
  const { orderList } = await api<{ orderList: { id: number; orderId: string }[] }>(
    token,
    'GET',
    `order/okglass/list?${query}`,
  );
  const order = orderList.find((o) => o.orderId === orderId)!;
  await api(token, 'PUT', 'order/okglass/setStatus', {
    id: order.id,
    status: 'rejected',
    rejectReason,
  });
}

/** Goes to the page of the list by its pager; the page's reminder, if any, is closed. */
async function goToPage(page: Page, n: number) {
  await page.locator('.el-pager li', { hasText: new RegExp(`^${n}$`) }).click();
  await page.locator('.el-pager li.is-active', { hasText: new RegExp(`^${n}$`) }).waitFor();
  await page.waitForLoadState('networkidle');
  const box = page.locator('.el-message-box', { hasText: '待处理订单提醒' });
  if (await box.isVisible()) await closeReminder(page);
}

const detailOf = (page: Page, orderId: string) =>
  page.locator('.el-dialog', { hasText: 'AFD订单详情' }).filter({ hasText: orderId });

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
      expect(await recordedNotices(store)).toEqual([
        { title: `订单被驳回：${orderId}`, body: '轴位与验光单不符' },
      ]);

      await store.evaluate(() => {
        const shown = (window as unknown as { orderNotices: RecordedNotices }).orderNotices
          .shown[0];
        shown.onclick?.call(shown, new Event('click'));
      });
      await store.locator('.el-dialog', { hasText: 'AFD订单详情' }).waitFor();
    },
    SLOW,
  );

  describe('notices from the feed', () => {
    // 21 orders of one customer: three pages of ten, the newest on the first.
    const many = `多单${String(Date.now()).slice(-6)}`;
    let placed: string[] = [];
    beforeAll(async () => {
      placed = await placeOrders(many, 21);
    }, SLOW);

    it(
      'a store on page 2 of a filtered list hears of a rejection and its click opens the order',
      async () => {
        const { context, page } = await noticedPage(storeBrowser, 'store1');
        await openOrderList(page, 'OK镜订单', many);
        await goToPage(page, 2);
        const newest = placed[placed.length - 1];
        expect(await rowOf(page, newest).count()).toBe(0);
        await reject(many, newest, '曲率与地形图不符');
        const title = `订单被驳回：${newest}`;
        await noticed(page, title);
        expect(await recordedNotices(page)).toEqual([{ title, body: '曲率与地形图不符' }]);
        await clickNotice(page, title);
        await detailOf(page, newest).waitFor();
        await context.close();
      },
      SLOW,
    );

    it(
      'a store on another page of the app hears of a rejection and its click opens the order',
      async () => {
        const { context, page } = await noticedPage(storeBrowser, 'store1');
        // The feed's first answer (asked once the shell is drawn) says where it stands; the
        // rejection comes after it.
        await page.goto('/personal');
        await page.locator('.el-card', { hasText: '个人信息' }).first().waitFor();
        await page.waitForLoadState('networkidle');
        const order = placed[placed.length - 2];
        await reject(many, order, '缺少角膜地形图');
        const title = `订单被驳回：${order}`;
        await noticed(page, title);
        await clickNotice(page, title);
        await detailOf(page, order).waitFor();
        expect(new URL(page.url()).pathname).toBe('/order/okglassOrder');
        await context.close();
      },
      SLOW,
    );

    it(
      'a reviewer on page 3 away from the window hears of a new order',
      async () => {
        const { context, page } = await noticedPage(reviewerBrowser, 'reviewer', true);
        await openOrderList(page, 'OK镜订单', many);
        await goToPage(page, 3);
        expect(await rows(page).count()).toBe(1);
        await placeOrders(`第三页${String(Date.now()).slice(-6)}`, 1);
        await noticed(page, '新订单待审核：1');
        await context.close();
      },
      SLOW,
    );
  });

  describe.each([
    {
      hold: 'the auto-lock counting down',
      customer: `锁屏${String(Date.now()).slice(-6)}`,
      before: 0,
      // 开启锁屏 with 自动锁屏 = 120 s, set before the page starts.
      init: () => {
        const saved = JSON.parse(localStorage.getItem('themeConfig') ?? '{}');
        localStorage.setItem(
          'themeConfig',
          JSON.stringify({ ...saved, isLockScreen: true, lockScreenTime: 120 }),
        );
      },
    },
    {
      hold: 'the pending reminder left unanswered',
      customer: `提醒${String(Date.now()).slice(-6)}`,
      before: 1,
      init: undefined,
    },
  ])('with $hold', ({ customer: name, before, init }) => {
    it(
      'a reviewer away from the window sees and hears of each new order',
      async () => {
        if (before) await placeOrders(name, before);
        const { context, page } = await newPage(reviewerBrowser);
        await context.grantPermissions(['notifications'], { origin: WEB_ORIGIN });
        await page.addInitScript(recordNotifications);
        await page.addInitScript(awayFromWindow);
        if (init) await page.addInitScript(init);
        await signIn(page, 'reviewer');
        await openMenu(page, 'OK镜订单');
        await closeReminder(page);
        await page.getByPlaceholder('请输入客户姓名').fill(name);
        await page.getByRole('button', { name: '查询' }).click();
        const reminder = page.locator('.el-message-box', { hasText: '待处理订单提醒' });
        if (before) await reminder.waitFor();

        for (let i = 1; i <= 2; i++) {
          const [orderId] = await placeOrders(name, 1);
          await rowOf(page, orderId).waitFor({ timeout: LIVE_WAIT });
          await noticed(page, '新订单待审核：1', i);
        }
        if (before) {
          expect(await reminder.innerText()).toMatch(/有待确认订单:\s*3\s*个/);
          expect(await page.locator('.el-message-box').count()).toBe(1);
        } else {
          expect(await page.locator('.layout-lock-screen').count()).toBe(0);
        }
        await context.close();
      },
      SLOW,
    );
  });
});
