// Shipments, with two browsers: the reviewer imports a maker's shipping list with good and bad
// lines (the columns guessed, each bad line named in the preview, the good ones recorded in one
// call); the store's open list shows the shipment within 12 s without a click, a desktop
// notification names each shipped order, and the store confirms the receipt. An order whose export lies past the kind's days is flagged overdue and
// the 发货状态 filter finds it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { apiToken, launchBrowser, newPage, signIn, WEB_ORIGIN } from './harness';
import { recordedNotices, recordNotifications } from './notices';
import {
  afdOrder,
  api,
  chooseIn,
  closeReminder,
  confirmBox,
  expectToast,
  formItem,
  openOrderList,
  rowOf,
  SLOW,
} from './orderPages';

const customer = `发货${String(Date.now()).slice(-6)}`;
const LIVE_WAIT = 12_000;

function today(): string {
  const d = new Date();
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

// Places an OK-lens order of store1 for the customer, confirmed by the reviewer and, unless
// told otherwise, exported; its number and key.
async function arrangedOrder(exported = true): Promise<{ orderId: string; id: number }> {
  const store = await apiToken('store1');
  const reviewer = await apiToken('reviewer');
  const { orderId: base } = await api<{ orderId: string }>(store, 'GET', 'order/okglass/preadd');
  const orderId = `${base}0`;
  await api(store, 'POST', 'order/okglass/add', afdOrder({ orderId, customerName: customer }));
  const query = new URLSearchParams({ pageNum: '1', pageSize: '50', customerName: customer });
  const { orderList } = await api<{ orderList: { id: number; orderId: string }[] }>(
    reviewer,
    'GET',
    `order/okglass/list?${query}`,
  );
  const id = orderList.find((o) => o.orderId === orderId)!.id;
  await api(reviewer, 'PUT', 'order/okglass/setStatus', { id, status: 'confirmed' });
  if (exported) await api(reviewer, 'PUT', 'order/okglass/export', { ids: [id] });
  return { orderId, id };
}

describe('shipments from the maker to the store', () => {
  let storeBrowser: Browser;
  let reviewerBrowser: Browser;
  let store: Page;
  let reviewer: Page;
  let workDir: string;

  beforeAll(async () => {
    workDir = mkdtempSync(join(tmpdir(), 'lanxi-shipping-'));
    [storeBrowser, reviewerBrowser] = await Promise.all([launchBrowser(), launchBrowser()]);
    const opened = await newPage(storeBrowser);
    await opened.context.grantPermissions(['notifications'], { origin: WEB_ORIGIN });
    await opened.page.addInitScript(recordNotifications);
    store = opened.page;
    ({ page: reviewer } = await newPage(reviewerBrowser));
  }, SLOW);
  afterAll(async () => {
    await storeBrowser?.close();
    await reviewerBrowser?.close();
    rmSync(workDir, { recursive: true, force: true });
  });

  it(
    'imports a shipping list, shows the shipment to the store, which confirms receipt',
    async () => {
      const first = await arrangedOrder();
      const second = await arrangedOrder();
      const unexported = await arrangedOrder(false);

      await signIn(store, 'store1');
      await openOrderList(store, 'OK镜订单', customer, false);
      await rowOf(store, first.orderId).waitFor();

      await signIn(reviewer, 'reviewer');
      await openOrderList(reviewer, 'OK镜订单', customer, false);
      await reviewer.getByRole('button', { name: '导入发货单' }).click();
      const dialog = reviewer.locator('.el-dialog', { hasText: '导入发货单' });
      const list = join(workDir, '发货单.csv');
      writeFileSync(
        list,
        [
          '序号,快递单号,订单号,物流公司,发货日期',
          `1,SF1234567890,${first.orderId},顺丰,${today()}`,
          `2,YT0000000001,${unexported.orderId},圆通,${today()}`,
          `3,YT0000000002,OK0000000000,圆通,${today()}`,
          `4,SF1234567891,${first.orderId},顺丰,${today()}`,
          `5,ZT0000000001,OK0000000001,中通,2027-02-30`,
          `6,ZT0000000002,${second.orderId},中通,${today().replaceAll('-', '/')}`,
        ].join('\r\n'),
      );
      await dialog.locator('input[type=file]').setInputFiles(list);
      // The columns are found by their names, the tracking number's apart from the order's.
      expect(await formItem(dialog, '订单号').locator('.el-select__wrapper').innerText()).toContain(
        '订单号',
      );
      await dialog.getByRole('button', { name: '预览' }).click();
      const verdicts = dialog.locator('.el-radio-group');
      await verdicts.waitFor();
      expect((await verdicts.innerText()).replace(/\s+/g, ' ')).toBe(
        '全部 6 可发货 2 订单号不存在 1 不能发货 1 重复 1 日期无效 1',
      );
      await verdicts.getByText('不能发货 1').click();
      await dialog.locator('.el-table__row', { hasText: '尚未导出，不能发货' }).waitFor();
      await dialog.getByRole('button', { name: '登记发货（2 条）' }).click();
      await expectToast(reviewer, '已登记 2 个订单的发货');

      const shipped = `已发货 · 顺丰 SF1234567890 · ${today()}`;
      await rowOf(store, first.orderId)
        .filter({ hasText: shipped })
        .waitFor({ timeout: LIVE_WAIT });
      await rowOf(store, second.orderId)
        .filter({ hasText: `已发货 · 中通 ZT0000000002 · ${today()}` })
        .waitFor();
      expect(await rowOf(store, unexported.orderId).innerText()).not.toContain('已发货');
      // The store is told of each order shipped, from the feed, with the courier and number.
      expect((await recordedNotices(store)).sort((a, b) => a.title.localeCompare(b.title))).toEqual(
        [
          { title: `订单已发货：${first.orderId}`, body: '顺丰 SF1234567890' },
          { title: `订单已发货：${second.orderId}`, body: '中通 ZT0000000002' },
        ].sort((a, b) => a.title.localeCompare(b.title)),
      );

      await rowOf(store, first.orderId).getByRole('button', { name: '确认收货' }).click();
      await confirmBox(store, `确认已收到订单 ${first.orderId} 的镜片？`);
      await expectToast(store, '已确认收货');
      await rowOf(store, first.orderId)
        .filter({ hasText: '已签收 · 顺丰 SF1234567890' })
        .waitFor({ timeout: LIVE_WAIT });
      expect(
        await rowOf(store, first.orderId).getByRole('button', { name: '确认收货' }).count(),
      ).toBe(0);
    },
    SLOW,
  );

  it(
    'flags an order exported longer ago than its days and the filter finds it',
    async () => {
      const late = await arrangedOrder();
      const fresh = await arrangedOrder();
      // The export of one order is moved 15 days back (OK-lens orders ship within 14).
      execFileSync('sqlite3', [
        '-cmd',
        '.timeout 5000',
        join(inject('dataDir'), 'lanxi-order-server.db'),
        `UPDATE okglass_order SET ship_since = datetime('now', 'localtime', '-15 days') ` +
          `WHERE id = ${late.id}`,
      ]);
      ({ page: store } = await newPage(storeBrowser));
      await signIn(store, 'store1');
      // The pending reminder counts the overdue order of the page.
      expect(await openOrderList(store, 'OK镜订单', customer)).toMatch(/逾期订单:\s*1\s*个/);
      await rowOf(store, late.orderId).filter({ hasText: '逾期未发货' }).waitFor();
      expect(await rowOf(store, fresh.orderId).innerText()).not.toContain('逾期');

      await chooseIn(store.locator('.el-form-item', { hasText: '发货状态' }), '逾期');
      await store.getByRole('button', { name: '查询' }).click();
      await closeReminder(store);
      await rowOf(store, fresh.orderId).waitFor({ state: 'detached' });
      await rowOf(store, late.orderId).waitFor();
    },
    SLOW,
  );
});
