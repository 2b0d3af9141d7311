// The shell by keyboard alone: the captcha renewed by its button and after a refused code, the
// side menu entered by Tab and worked by the arrows, the tab bar and the breadcrumb reached by
// Tab, and the focus ring's contrast against the ground around the focused control.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { captchaAnswer, fillAccountForm, SEED_PASSWORD, shownCaptchaKey, signIn } from './harness';
import { pagePerTest } from './pagePerTest';

let page: Page;
pagePerTest((opened) => ({ page } = opened));

/** Presses Tab until `test` holds for the focused element; fails after `limit` presses. */
async function tabTo(test: string, limit = 60): Promise<void> {
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    if (await page.evaluate((t) => !!document.activeElement?.matches(t), test)) return;
  }
  throw new Error(`Tab never reached ${test}`);
}

/** Moves the keyboard's starting point to the top of the page (the next Tab reaches the first stop). */
async function fromTop(): Promise<void> {
  await page.evaluate(() => {
    document.body.tabIndex = -1;
    document.body.focus();
    document.body.removeAttribute('tabindex');
  });
}

/** Closes the pending-orders reminder by keyboard once it shows (it holds the focus while open). */
async function closeReminder(): Promise<void> {
  const box = page.locator('.el-message-box', { hasText: '待处理订单提醒' });
  const shown = await box.waitFor({ timeout: 5000 }).then(
    () => true,
    () => false,
  );
  if (!shown) return;
  await page.keyboard.press('Enter');
  await box.waitFor({ state: 'hidden' });
}

const focusedText = () => page.evaluate(() => document.activeElement?.textContent?.trim() ?? '');

/**
 * The focused element's ring colour and the contrast of the ring against the first opaque
 * ground behind it (the ring is drawn outside the control, inside it in the side menu; a text
 * field's ring is drawn around its wrapper).
 */
function ringContrast(): Promise<{ ring: string; ground: string; ratio: number }> {
  return page.evaluate(() => {
    const focused = document.activeElement as HTMLElement;
    const el = (focused.closest('.el-input__wrapper') as HTMLElement | null) ?? focused;
    const parse = (c: string) => (c.match(/[\d.]+/g) ?? []).map(Number);
    const lum = ([r, g, b]: number[]) => {
      const lin = (v: number) => {
        const s = v / 255;
        return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      };
      return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
    };
    const style = getComputedStyle(el);
    const inside = parseFloat(style.outlineOffset) < 0;
    let groundEl: HTMLElement | null = inside ? el : el.parentElement;
    let ground = 'rgb(255, 255, 255)';
    for (; groundEl; groundEl = groundEl.parentElement) {
      const bg = getComputedStyle(groundEl).backgroundColor;
      const parts = parse(bg);
      if (parts.length === 3 || (parts.length === 4 && parts[3] === 1)) {
        ground = bg;
        break;
      }
    }
    const ring = style.outlineStyle === 'none' ? 'none' : style.outlineColor;
    const [a, b] = [lum(parse(ring)), lum(parse(ground))].sort((x, y) => y - x);
    return { ring, ground, ratio: ring === 'none' ? 0 : (a + 0.05) / (b + 0.05) };
  });
}

describe('the shell by keyboard', () => {
  it('renews the captcha by its button, and after a refused code', async () => {
    await page.goto('/login');
    const first = await shownCaptchaKey(page);
    await tabTo('button[aria-label="换一张"]');
    await page.keyboard.press('Enter');
    const second = await shownCaptchaKey(page, first);
    expect(second).not.toBe(first);

    // A wrong code: the field is emptied and focused, and a new picture is shown.
    await page.fill('input[name="username"]', 'store1');
    await page.fill('input[name="password"]', SEED_PASSWORD);
    const right = await captchaAnswer(second);
    await page.fill('input[name="verifyCode"]', right === 'AAAA' ? 'BBBB' : 'AAAA');
    await page.keyboard.press('Enter');
    const third = await shownCaptchaKey(page, second);
    expect(third).not.toBe(second);
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.getAttribute('name')))
      .toBe('verifyCode');
    expect(await page.inputValue('input[name="verifyCode"]')).toBe('');
  });

  it('reaches each order list through the side menu, then the tab bar and the breadcrumb', async () => {
    await page.goto('/login');
    await fillAccountForm(page, 'store1');
    await page.keyboard.press('Enter');
    await page.waitForURL((url) => url.pathname !== '/login');
    await page.waitForLoadState('networkidle');
    const lists: [string, string][] = [
      ['OK镜订单', '/order/okglassOrder'],
      ['天瞳订单', '/order/tiantongOrder'],
      ['订制片订单', '/order/customLensOrder'],
    ];
    for (const [title, path] of lists) {
      // One Tab stop for the whole menu; the arrows walk it, ArrowRight opens a group.
      await fromTop();
      await tabTo('.layout-aside .el-menu-item, .layout-aside .el-sub-menu__title');
      for (let i = 0; i < 20 && (await focusedText()) !== title; i++) {
        const group = await page.evaluate(() => {
          const el = document.activeElement;
          return (
            !!el?.matches('.el-sub-menu__title') &&
            !el.parentElement?.classList.contains('is-opened')
          );
        });
        await page.keyboard.press(group ? 'ArrowRight' : 'ArrowDown');
      }
      expect(await focusedText()).toBe(title);
      await page.keyboard.press('Enter');
      await page.waitForURL((url) => url.pathname === path);
      await closeReminder();
    }

    // The tab bar: each tab is a Tab stop (a link to its page); Enter opens it.
    await fromTop();
    await tabTo('.layout-navbars-tagsview-ul-li[role="link"]');
    expect(await focusedText()).toBe('首页');
    await page.keyboard.press('Enter');
    await page.waitForURL((url) => url.pathname === '/home');

    // The breadcrumb's links are links of the keyboard.
    await page.goto('/order/okglassOrder');
    await closeReminder();
    await fromTop();
    await tabTo('.layout-navbars-breadcrumb-link');
    expect(await focusedText()).toBe('首页');
    await page.keyboard.press('Enter');
    await page.waitForURL((url) => url.pathname === '/home');
  });

  it.each(['light', 'dark'] as const)(
    'draws a focus ring of at least 3:1 on the ground of each kind of control (%s)',
    async (theme) => {
      if (theme === 'dark') {
        await page.addInitScript(() =>
          localStorage.setItem('themeConfig', JSON.stringify({ isIsDark: true })),
        );
      }
      await signIn(page, 'store1');
      await page.goto('/order/okglassOrder');
      await page.waitForLoadState('networkidle');
      await closeReminder();
      const kinds = [
        '.layout-aside .el-menu-item',
        '.layout-navbars-breadcrumb-link',
        '.layout-navbars-tagsview-ul-li',
        '.layout-navbars-breadcrumb-user-icon[role="button"]',
        '.order-list .el-input__inner',
        '.order-list .el-button--primary',
        '.order-list .el-button:not(.el-button--primary)',
        '.order-list .el-table__row .el-button',
      ];
      const weak: Record<string, unknown> = {};
      for (const kind of kinds) {
        await fromTop();
        await tabTo(kind, 120);
        const ring = await ringContrast();
        if (ring.ratio < 3) weak[kind] = ring;
      }
      expect(weak).toEqual({});
    },
  );
});
