// Every menu page of each seeded role, the order details, the add dialogs, the first step of
// each order form and every step of a store's edit of each kind at the two window sizes most store PCs have, in the light and the dark theme:
// no order list scrolls sideways, no cell is cut, no label breaks inside a word, no pop-up
// leaves its window or box, no control sits under a pinned column (e2e/layout.ts). The three order lists and their details at 1366×768
// are kept as screenshots under the build folder's e2e-artefacts/layout/. Before it looks, it
// places what a busy database holds whatever ran before it: an order of each kind with a long
// patient name of Chinese, Latin letters and digits (the store's operations then stand in the
// operation log under its long store name), a parameter and a post with long names.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  apiToken,
  launchBrowser,
  newPage,
  plainPages,
  sessionState,
  signIn,
  type Account,
  type Menu,
} from './harness';
import { layoutFaults, type LayoutFault } from './layout';
import { afdOrder, api, currentStep, customOrder, partnerOrder } from './orderPages';

const SIZES = [
  { width: 1366, height: 768 },
  { width: 1440, height: 900 },
];
const ORDER_LISTS: Record<string, string> = {
  '/order/okglassOrder': 'okglass',
  '/order/tiantongOrder': 'partner',
  '/order/customLensOrder': 'custom',
};
const artefacts = join(
  process.env.LANXI_BUILD_DIR || resolve(import.meta.dirname, '../../build'),
  'e2e-artefacts',
  'layout',
);

/** Long values, each a word of 20 characters or less, so it must neither break nor be cut. */
async function placeLongValues() {
  const stamp = String(Date.now() % 1_000_000).padStart(6, '0');
  const store = await apiToken('store1');
  const preadd = (kind: string) =>
    api<{ orderId: string }>(store, 'GET', `order/${kind}/preadd`).then((d) => d.orderId);
  await api(
    store,
    'POST',
    'order/okglass/add',
    afdOrder({
      orderId: `${await preadd('okglass')}0`,
      orderStatus: 'pending',
      rejectReason: '',
      customerName: `布局长名okglass${stamp}`,
    }),
  );
  await api(
    store,
    'POST',
    'order/custom/add',
    customOrder({ orderId: await preadd('custom'), customerName: `布局长名custom${stamp}` }),
  );
  await api(
    store,
    'POST',
    'order/tiantong/add',
    partnerOrder({ orderId: await preadd('tiantong'), customerName: `布局长名tiantong${stamp}` }),
  );
  const admin = await apiToken('admin');
  await api(admin, 'POST', 'system/config/add', {
    configName: `布局默认镜片数量${stamp}`,
    configKey: `layout.lens.${stamp}`,
    configValue: '2',
    configType: '0',
    remark: '',
  });
  await api(admin, 'POST', 'system/post/add', {
    postCode: `layout-post-${stamp}`,
    postName: `布局验光师岗位${stamp}`,
    postSort: 9,
    status: 1,
    remark: '',
  });
}

let browser: Browser;
beforeAll(async () => {
  await placeLongValues();
  browser = await launchBrowser();
  mkdirSync(artefacts, { recursive: true });
});
afterAll(async () => {
  await browser?.close();
});

async function settle(page: Page) {
  await page.waitForLoadState('networkidle');
  // Transitions of dialogs, tabs and the columns' fit end before anything is measured.
  await page.waitForTimeout(400);
}

async function closeReminder(page: Page) {
  const box = page.locator('.el-message-box', { hasText: '待处理订单提醒' });
  if (await box.isVisible()) {
    await box.getByRole('button', { name: '我知道了' }).click();
    await box.waitFor({ state: 'hidden' });
  }
}

/** Checks what the page shows at each size (from the last back to the first). */
async function atEachSize(
  page: Page,
  where: string,
  seen: Record<string, LayoutFault[]>,
  shoot?: string,
) {
  for (const size of [...SIZES].reverse()) {
    await page.setViewportSize(size);
    await page.waitForTimeout(300);
    const faults = await layoutFaults(page);
    if (faults.length > 0) seen[`${where} at ${size.width}×${size.height}`] = faults;
  }
  if (shoot) await page.screenshot({ path: join(artefacts, `${shoot}.png`) });
}

/** Opens a dialog with `open`, checks it at each size and closes it with Escape. */
async function dialogAtEachSize(
  page: Page,
  where: string,
  seen: Record<string, LayoutFault[]>,
  open: () => Promise<void>,
  shoot?: string,
) {
  await open();
  await page.locator('.el-dialog').filter({ visible: true }).first().waitFor();
  await settle(page);
  await atEachSize(page, where, seen, shoot);
  await closeDialog(page);
}

/**
 * Closes the dialog on top with Escape (with its close button where Escape is off, as in the
 * OK-lens forms), leaving what was typed if asked.
 */
async function closeDialog(page: Page) {
  const dialog = page.locator('.el-dialog').filter({ visible: true }).first();
  await page.keyboard.press('Escape');
  const ask = page.locator('.el-message-box', { hasText: '已填写的内容尚未提交' });
  const closed = await dialog
    .waitFor({ state: 'hidden', timeout: 2_000 })
    .then(() => true)
    .catch(() => false);
  if (!closed && !(await ask.isVisible())) await dialog.locator('.el-dialog__headerbtn').click();
  await page.waitForTimeout(300);
  if (await ask.isVisible()) await ask.getByRole('button', { name: '确定' }).click();
  await page.locator('.el-dialog').filter({ visible: true }).first().waitFor({ state: 'hidden' });
}

describe.each(['light', 'dark'] as const)('layout at 1366×768 and 1440×900, %s theme', (theme) => {
  it.each<Account>(['admin', 'reviewer', 'store1'])(
    'every menu page of %s, its order details and add dialogs',
    async (account) => {
      const { context, page } = await newPage(browser, SIZES[0]);
      if (theme === 'dark') {
        await context.addInitScript(() => {
          if (!localStorage.getItem('themeConfig'))
            localStorage.setItem('themeConfig', JSON.stringify({ isIsDark: true }));
        });
      }
      const seen: Record<string, LayoutFault[]> = {};
      try {
        await signIn(page, account);
        const paths = plainPages(((await sessionState(page)).userMenu ?? []) as Menu[]);
        expect(paths).toContain('/order/okglassOrder');
        for (const path of paths) {
          await page.goto(path);
          await settle(page);
          await closeReminder(page);
          await settle(page);
          const list = ORDER_LISTS[path];
          const shoot = list && account === 'store1' ? `${list}-list-${theme}` : undefined;
          await atEachSize(page, path, seen, shoot);
          if (list && account === 'store1') {
            const edit = page
              .locator('.order-list .el-table__row')
              .first()
              .getByRole('button', { name: list === 'partner' ? '编辑' : '修改' });
            await formStepsAtEachSize(page, `${path} (edit form)`, seen, () => edit.click());
          }
          if (list) {
            const detail = page.locator('.order-list .el-table__row').first().getByRole('button', {
              name: '详情',
            });
            await dialogAtEachSize(
              page,
              `${path} (detail)`,
              seen,
              () => detail.click(),
              list && account === 'store1' ? `${list}-detail-${theme}` : undefined,
            );
          }
          const add = page
            .locator('.layout-main button')
            .filter({ hasText: /^\s*新增/ })
            .filter({ visible: true })
            .first();
          if (await add.count())
            await dialogAtEachSize(page, `${path} (add dialog)`, seen, () => add.click());
        }
        if (account === 'store1') await orderForms(page, seen);
        expect(seen).toEqual({});
      } finally {
        await context.close();
      }
    },
    600_000,
  );
});

/**
 * Opens an order form with `open` on a complete order and checks each of its steps at each
 * size, going on with 下一步 to the last step.
 */
async function formStepsAtEachSize(
  page: Page,
  where: string,
  seen: Record<string, LayoutFault[]>,
  open: () => Promise<void>,
) {
  await open();
  const dialog = page.locator('.el-dialog').filter({ visible: true }).first();
  await dialog.waitFor();
  await settle(page);
  const titles = await dialog.locator('.el-step__title').allInnerTexts();
  expect(titles.length).toBeGreaterThan(1);
  for (const [i, title] of titles.entries()) {
    expect(await currentStep(dialog)).toBe(title);
    await atEachSize(page, `${where}, step ${title}`, seen);
    if (i === titles.length - 1) break;
    await dialog
      .getByRole('button', { name: /^下一步/ })
      .filter({ visible: true })
      .click();
    await settle(page);
  }
  await closeDialog(page);
}

/** The first step of each order form as a store opens it: three OK-lens designs, partner, custom. */
async function orderForms(page: Page, seen: Record<string, LayoutFault[]>) {
  const chooser = async () => {
    await page.goto('/order/addOkglassOrder');
    await settle(page);
  };
  for (const design of ['afd', 'norm', 'high']) {
    await chooser();
    await dialogAtEachSize(page, `OK-lens form ${design}`, seen, () =>
      page.locator(`.product-tile[data-design="${design}"]`).first().click(),
    );
  }
  await chooser();
  await dialogAtEachSize(page, 'partner form', seen, () =>
    page.locator('.partner-tile').first().click(),
  );
  await page.goto('/order/customLensProduct');
  await settle(page);
  await page.getByRole('tab', { name: '视清晰系列' }).click();
  await dialogAtEachSize(page, 'custom lens form', seen, () =>
    page.getByRole('button', { name: '视清晰-非球面' }).click(),
  );
}
