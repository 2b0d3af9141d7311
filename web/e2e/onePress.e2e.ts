// One save per press: with the save request held back by the browser for a moment, a second
// Ctrl+S or Enter (on the last field of the last step) in each order form, and a second click
// on an administration editor's save button, send one request; the order's history holds one
// "edited" event and one success toast shows.
import { describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { apiToken, signIn } from './harness';
import {
  afdOrder,
  api,
  customOrder,
  expectToast,
  openOrderList,
  partnerOrder,
  rows,
  SLOW,
} from './orderPages';
import { pagePerTest } from './pagePerTest';

let page: Page;
pagePerTest((opened) => ({ page } = opened));

const stamp = Date.now() % 100000;
// Long enough for the second press to come while the first save is out.
const HOLD_MS = 1500;

/** Holds every request to the path back for HOLD_MS and counts those sent (not preflights). */
async function holdAndCount(path: string): Promise<() => number> {
  let sent = 0;
  await page.route(`**${path}`, async (route) => {
    if (route.request().method() !== 'OPTIONS') sent++;
    await new Promise((resolve) => setTimeout(resolve, HOLD_MS));
    await route.continue();
  });
  return () => sent;
}

interface FormCase {
  name: string;
  kind: 'okglass' | 'custom' | 'tiantong';
  menu: string;
  form: (page: Page) => Locator;
  editButton: string;
  body: (fields: { orderId: string; customerName: string }) => object;
  /** The preadd number becomes the order number (the OK-lens one gets its eye digit). */
  number: (base: string) => string;
}

const FORMS: FormCase[] = [
  {
    name: 'OK-lens',
    kind: 'okglass',
    menu: 'OK镜订单',
    form: (p) => p.locator('.okglass-order-dialog'),
    editButton: '修改',
    body: afdOrder,
    number: (base) => `${base}0`,
  },
  {
    name: 'custom lens',
    kind: 'custom',
    menu: '订制片订单',
    form: (p) => p.locator('.custom-order-dialog'),
    editButton: '修改',
    body: customOrder,
    number: (base) => base,
  },
  {
    name: 'partner',
    kind: 'tiantong',
    menu: '天瞳订单',
    form: (p) => p.locator('.tiantong-order-dialog'),
    editButton: '编辑',
    body: partnerOrder,
    number: (base) => base,
  },
];

const PRESSES = [
  { press: 'Ctrl+S', keys: 'Control+s', where: 'the first field' },
  { press: 'Enter', keys: 'Enter', where: 'the last field of the last step' },
] as const;

const CASES = FORMS.flatMap((form) => PRESSES.map((press) => ({ ...form, ...press })));

/** Goes to the last step of a stepped dialog by its buttons (the edited order passes). */
async function lastStep(dialog: Locator) {
  const next = dialog.locator('.el-dialog__footer button', { hasText: '下一步' });
  for (let i = 0; i < 6 && (await next.count()) > 0; i++) {
    await next.first().click();
    await page.waitForTimeout(200);
  }
  expect(await next.count()).toBe(0);
}

/** Focuses the last field of the step on screen; tells whether it is a text area. */
function focusLastField(dialog: Locator): Promise<boolean> {
  return dialog.evaluate((root) => {
    const fields = [
      ...root.querySelectorAll<HTMLElement>(
        '.el-form input:not([type="hidden"]):not([disabled]), .el-form textarea:not([disabled])',
      ),
    ].filter((el) => el.getClientRects().length > 0);
    const last = fields[fields.length - 1];
    last.focus();
    return last.tagName === 'TEXTAREA';
  });
}

describe('one save per press', () => {
  it.each(CASES)(
    'a double $press in the $name form sends one save',
    async ({ kind, menu, form, editButton, body, number, keys, press }) => {
      const token = await apiToken('store1');
      const customer = `一按${kind}${press === 'Enter' ? 'E' : 'S'}${stamp}`;
      const { orderId: base } = await api<{ orderId: string }>(
        token,
        'GET',
        `order/${kind}/preadd`,
      );
      await api(
        token,
        'POST',
        `order/${kind}/add`,
        body({ orderId: number(base), customerName: customer }),
      );
      const [order] = await api<{ orderList: { id: number }[] }>(
        token,
        'GET',
        `order/${kind}/list?customerName=${encodeURIComponent(customer)}`,
      ).then((data) => data.orderList);

      await signIn(page, 'store1');
      await openOrderList(page, menu, customer);
      await rows(page).getByRole('button', { name: editButton }).click();
      const dialog = form(page);
      await dialog.waitFor();
      let key: string = keys;
      if (press === 'Enter') {
        await lastStep(dialog);
        if (await focusLastField(dialog)) key = 'Control+Enter';
      } else {
        await page.waitForTimeout(1200);
        expect(await dialog.evaluate((root) => root.contains(document.activeElement))).toBe(true);
      }
      const sent = await holdAndCount(`/api/v1/order/${kind}/edit`);
      await page.keyboard.press(key);
      await page.waitForTimeout(200);
      await page.keyboard.press(key);
      await expectToast(page, '订单修改成功');
      await dialog.waitFor({ state: 'hidden' });
      await page.waitForTimeout(HOLD_MS);
      expect(sent()).toBe(1);
      expect(await page.locator('.el-message__content', { hasText: '订单修改成功' }).count()).toBe(
        1,
      );
      const history = await api<{ list: { action: string }[] }>(
        token,
        'GET',
        `order/${kind}/history?id=${order.id}`,
      );
      expect(history.list.filter((e) => e.action === 'edited')).toHaveLength(1);
    },
    SLOW,
  );

  it(
    "a second click on an administration editor's save button sends nothing more",
    async () => {
      await signIn(page, 'admin');
      await page.goto('/system/post');
      await page.getByRole('button', { name: '新增岗位' }).click();
      const editor = page.locator('.el-dialog', { hasText: '添加岗位' });
      await editor.waitFor();
      const item = (label: string) =>
        editor.locator('.el-form-item', { hasText: label }).locator('input').first();
      await item('岗位名称').fill(`一按岗位${stamp}`);
      await item('岗位编码').fill(`one-press-${stamp}`);
      const sent = await holdAndCount('/api/v1/system/post/add');
      // Two clicks within one task: the second comes before the first could redraw the button.
      await editor.getByRole('button', { name: '新 增' }).evaluate((button: HTMLElement) => {
        button.click();
        button.click();
      });
      await editor.waitFor({ state: 'hidden' });
      await page.waitForTimeout(HOLD_MS);
      expect(sent()).toBe(1);
    },
    SLOW,
  );
});
