// Order entry with the keyboard alone: a store enters a complete order of each kind without a
// mouse event (Tab to the tile, Enter from field to field and step to step, arrows in the
// lists, Space on the switches), axe-core checks every step on the way, and in each order list
// Ctrl+F or "/" reaches the search field and the focus returns to a row's button after the
// dialog it opened closes.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { axeFindings, type Finding } from './a11y';
import { apiToken, launchBrowser, newPage, signIn, toasts } from './harness';
import { ordersOf, SLOW } from './orderPages';

const stamp = Date.now() % 100000;

let browser: Browser;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
  ({ page } = await newPage(browser));
  await signIn(page, 'store1');
}, SLOW);
afterAll(async () => {
  await browser?.close();
});

interface Focused {
  /** Whether the focus is in a dialog still. */
  inside: boolean;
  key: string;
  kind: 'text' | 'textarea' | 'select' | 'radio' | 'switch' | 'other';
}

/** The focused control: its `data-field` or its form item's label, and its kind. */
function focused(): Promise<Focused> {
  return page.evaluate(() => {
    const el = document.activeElement as HTMLInputElement | null;
    if (!el) return { inside: false, key: '', kind: 'other' as const };
    const item = el.closest('.el-form-item');
    const key =
      el.closest('[data-field]')?.getAttribute('data-field') ??
      item?.querySelector('.el-form-item__label')?.textContent?.trim() ??
      '';
    const kind =
      el.getAttribute('role') === 'combobox'
        ? 'select'
        : el.type === 'radio'
          ? 'radio'
          : el.getAttribute('role') === 'switch'
            ? 'switch'
            : el.tagName === 'TEXTAREA'
              ? 'textarea'
              : el.tagName === 'INPUT'
                ? 'text'
                : 'other';
    return { inside: !!el.closest('.el-dialog'), key, kind };
  });
}

/** Picks an option of the focused select by its text with the arrow keys and Enter. */
async function pickWithArrows(text: string) {
  await page.keyboard.press('ArrowDown');
  // Read in one step: the hovered option can move on between a count and a read of its text.
  const hoveredText = () =>
    page.evaluate(() => {
      const items = document.querySelectorAll<HTMLElement>('.el-select-dropdown__item.is-hovering');
      const shown = [...items].find((item) => item.checkVisibility());
      return shown?.innerText.trim() ?? '';
    });
  for (let i = 0; i < 300; i++) {
    if ((await hoveredText()) === text) {
      await page.keyboard.press('Enter');
      await page.waitForFunction(
        () => document.activeElement?.getAttribute('aria-expanded') !== 'true',
      );
      return;
    }
    await page.keyboard.press('ArrowDown');
  }
  throw new Error(`no option "${text}"`);
}

/**
 * Enters the dialog's fields in the order Enter leads through them, typing or choosing the
 * value given for each (by step, then `data-field` or label) and passing over the others,
 * until the dialog closes. Each step is checked by axe-core when it is reached; the findings
 * come back by step.
 */
async function enterByKeyboard(
  dialog: Locator,
  steps: Record<string, Record<string, string>>,
): Promise<Record<string, Finding[]>> {
  const done = new Set<string>();
  const findings: Record<string, Finding[]> = {};
  for (let i = 0; i < 120; i++) {
    if (!(await dialog.isVisible())) return findings;
    const step = await dialog.locator('.el-step__title.is-process').innerText();
    if (!(step in findings)) {
      // The step's transition ends before the rules read colours.
      await page.waitForTimeout(300);
      findings[step] = await axeFindings(page);
    }
    const { inside, key, kind } = await focused();
    // Submitted: the focus is back where the dialog was opened from while it fades out.
    if (!inside) {
      await dialog.waitFor({ state: 'hidden' });
      return findings;
    }
    const value = steps[step]?.[key];
    if (value !== undefined && !done.has(`${step}/${key}`)) {
      done.add(`${step}/${key}`);
      if (kind === 'select') await pickWithArrows(value);
      else if (kind === 'radio') {
        for (let n = 0; n < 5; n++) {
          const label = await page.evaluate(
            () => document.activeElement?.closest('.el-radio')?.textContent?.trim() ?? '',
          );
          if (label === value) break;
          await page.keyboard.press('ArrowRight');
        }
      } else if (kind === 'switch') {
        const on = await page.evaluate(
          () => document.activeElement?.getAttribute('aria-checked') === 'true',
        );
        if (on !== (value === 'on')) await page.keyboard.press('Space');
      } else {
        await page.keyboard.press('Control+A');
        await page.keyboard.type(value);
      }
    }
    await page.keyboard.press(kind === 'textarea' ? 'Control+Enter' : 'Enter');
    await page.waitForTimeout(150);
  }
  const errors = await dialog.locator('.el-form-item__error').allInnerTexts();
  throw new Error(
    `the dialog is still open; the focus is at ${JSON.stringify(await focused())}, ` +
      `messages ${JSON.stringify([...errors, ...(await toasts(page))])}`,
  );
}

/** Presses Tab until the control has the focus. */
async function tabTo(target: Locator) {
  await target.waitFor();
  const handle = await target.elementHandle();
  for (let i = 0; i < 400; i++) {
    if (await handle!.evaluate((el) => el === document.activeElement)) return;
    await page.keyboard.press('Tab');
  }
  throw new Error(`Tab does not reach ${target}`);
}

/** Tabs to the control and presses Enter on it. */
async function activate(target: Locator) {
  await tabTo(target);
  await page.keyboard.press('Enter');
}

/** Goes to an order list and closes its pending-orders reminder, if it shows one, by keys. */
async function openList(path: string) {
  await page.goto(path);
  await page.locator('.el-table__body tr.el-table__row').first().waitFor();
  await page.waitForLoadState('networkidle');
  const box = page.locator('.el-message-box', { hasText: '待处理订单提醒' });
  if (await box.isVisible()) {
    await activate(box.getByRole('button', { name: '我知道了' }));
    await box.waitFor({ state: 'hidden' });
  }
}

/** Where the order lists are: path, the shortcut tried there, and the first search field. */
const LISTS: [string, string, string][] = [
  ['/order/okglassOrder', 'Control+f', '请输入客户姓名'],
  ['/order/tiantongOrder', '/', '请输入客户姓名'],
  ['/order/customLensOrder', 'Control+f', '请输入客户姓名'],
];

async function chooser() {
  await page.goto('/order/addOkglassOrder');
  await page.locator('.product-tile').first().waitFor();
}

describe('keyboard-first order entry', () => {
  it(
    'an AFD order, all five steps, with the keyboard alone',
    async () => {
      const customer = `键盘甲${stamp}`;
      await chooser();
      await activate(page.locator('.product-tile[data-design="afd"] button'));
      const dialog = page.locator('.okglass-order-dialog');
      await dialog.waitFor();
      const findings = await enterByKeyboard(dialog, {
        基本信息: {
          姓名: customer,
          age: '12',
          收件地址: '杭州市西湖区文三路1号',
          联系电话: '13812345678',
          联系人: '王老师',
          眼别: '左眼',
        },
        处方参数: { sphere: '-2.5', axis: '90' },
        订镜参数: {
          fk3Mm: '43.1',
          reduction: '-4',
          overcorrection: '-0.5',
          positioningArc: '42.25',
          orderDiameter: '10.6',
          toricAmount: '1.25',
        },
        定制调整: { ozd: '6.2' },
        其他信息: { AFD: '3档', 备注: '键盘录入' },
      });
      expect(findings).toEqual({
        基本信息: [],
        处方参数: [],
        订镜参数: [],
        定制调整: [],
        其他信息: [],
      });
      const [order] = await ordersOf<{ eyeSide: string; notes: string; afdLevel?: string }>(
        await apiToken('store1'),
        'okglass',
        customer,
      );
      expect(order).toMatchObject({ eyeSide: 'L', notes: '键盘录入' });
    },
    SLOW,
  );

  it(
    'a partner order of both eyes with the keyboard alone',
    async () => {
      const customer = `键盘乙${stamp}`;
      await chooser();
      await activate(page.locator('.partner-tile[data-lens-type="优化环曲片"] button'));
      const dialog = page.locator('.tiantong-order-dialog');
      await dialog.waitFor();
      const findings = await enterByKeyboard(dialog, {
        基本信息: {
          客户姓名: customer,
          手机号: `139${String(stamp).padStart(8, '0')}`,
          性别: '女',
          年龄: '11',
        },
        '右眼 OD 参数': {
          ac: '42.25',
          reduction: '-2.50',
          diameter: '10.6',
          toric: '1.25',
          ozd: '5.8',
          rcr: '+1档',
        },
        '左眼 OS 参数': {
          ac: '42.00',
          reduction: 'B0.50',
          diameter: '10.6',
          toric: '1.00',
          ozd: '6.0',
        },
      });
      expect(findings).toEqual({ 基本信息: [], '右眼 OD 参数': [], '左眼 OS 参数': [] });
      const [order] = await ordersOf<Record<string, unknown>>(
        await apiToken('store1'),
        'tiantong',
        customer,
      );
      expect(order).toMatchObject({ gender: '女', hasRightEye: 1, hasLeftEye: 1 });
    },
    SLOW,
  );

  it(
    'a custom lens order of the left eye with the keyboard alone',
    async () => {
      const customer = `键盘丙${stamp}`;
      await page.goto('/order/customLensProduct');
      // Tabs follow the arrow keys.
      await tabTo(page.getByRole('tab', { selected: true }));
      const wanted = page.getByRole('tab', { name: '视清晰系列' });
      for (let i = 0; i < 10 && (await wanted.getAttribute('aria-selected')) !== 'true'; i++)
        await page.keyboard.press('ArrowRight');
      await activate(page.getByRole('button', { name: '视清晰-非球面' }));
      const dialog = page.locator('.custom-order-dialog');
      await dialog.waitFor();
      const findings = await enterByKeyboard(dialog, {
        基本信息: { 客户姓名: customer, 包含右眼: 'off' },
        左眼参数: {
          leftEyeSphere: '-2.5',
          leftEyeAxis: '90',
          leftEyePd: '31.5',
          通道: '14',
        },
        完成: { 备注: '键盘录入' },
      });
      expect(findings).toEqual({ 基本信息: [], 左眼参数: [], 完成: [] });
      const [order] = await ordersOf<Record<string, unknown>>(
        await apiToken('store1'),
        'custom',
        customer,
      );
      expect(order).toMatchObject({ hasRightEye: 0, hasLeftEye: 1, notes: '键盘录入' });
    },
    SLOW,
  );

  it(
    'Escape asks before closing a form with typed data',
    async () => {
      await chooser();
      await activate(page.locator('.product-tile[data-design="afd"] button'));
      const dialog = page.locator('.okglass-order-dialog');
      await dialog.waitFor();
      await expect.poll(async () => (await focused()).key).toBe('姓名');
      await page.keyboard.type('草稿测试');
      await page.keyboard.press('Escape');
      const ask = page.locator('.el-message-box', {
        hasText: '已填写的内容尚未提交，确定关闭吗？',
      });
      await ask.waitFor();
      await page.keyboard.press('Escape');
      await ask.waitFor({ state: 'hidden' });
      expect(await dialog.isVisible()).toBe(true);
      await page.keyboard.press('Escape');
      await ask.waitFor();
      await activate(ask.getByRole('button', { name: '确定' }));
      await dialog.waitFor({ state: 'hidden' });
    },
    SLOW,
  );

  it.each(LISTS)(
    '%s: %s reaches the search field',
    async (path, keys, placeholder) => {
      await openList(path);
      await page.keyboard.press(keys);
      await expect
        .poll(() => page.evaluate(() => document.activeElement?.getAttribute('placeholder')))
        .toBe(placeholder);
    },
    SLOW,
  );

  it.each(LISTS)(
    "%s: the focus returns to the row's button after the dialog it opened closes",
    async (path) => {
      await openList(path);
      const button = page
        .locator('.el-table__body tr.el-table__row')
        .first()
        .getByRole('button', { name: '详情' });
      await activate(button);
      const dialog = page.locator('.el-dialog').filter({ hasText: '订单详情' });
      await dialog.waitFor();
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'hidden' });
      await expect.poll(() => button.evaluate((el) => el === document.activeElement)).toBe(true);
    },
    SLOW,
  );
});
