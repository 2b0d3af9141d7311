// Every menu page of each seeded role, the order details, the add dialogs and the first step of
// each order form at the two window sizes most store PCs have, in the light and the dark theme:
// no order list scrolls sideways, no cell is cut, no label breaks inside a word, no pop-up
// leaves its window or box, no control sits under a pinned column (e2e/layout.ts). The three order lists and their details at 1366×768
// are kept as screenshots under the build folder's e2e-artefacts/layout/.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  launchBrowser,
  newPage,
  plainPages,
  sessionState,
  signIn,
  type Account,
  type Menu,
} from './harness';
import { layoutFaults, type LayoutFault } from './layout';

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

let browser: Browser;
beforeAll(async () => {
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
  await page.keyboard.press('Escape');
  const ask = page.locator('.el-message-box', { hasText: '已填写的内容尚未提交' });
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
