import { describe, expect, inject, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import {
  countRequests,
  emailOf,
  fillAccountForm,
  outboxFiles,
  sessionState,
  shownCaptchaKey,
  signIn,
  waitForEmailCode,
} from './harness';
import { pagePerTest } from './pagePerTest';

let context: BrowserContext;
let page: Page;
pagePerTest((opened) => ({ context, page } = opened));

const submit = () => page.getByRole('button', { name: '登 录' });

describe('sign-in by account', () => {
  it('sends a signed-out visitor to /login with the target and its query', async () => {
    await page.goto('/system/user?tab=2');
    await page.waitForURL((url) => url.pathname === '/login');
    const url = new URL(page.url());
    expect(url.searchParams.get('redirect')).toBe('/system/user');
    expect(JSON.parse(url.searchParams.get('params') ?? '')).toEqual({ tab: '2' });
  });

  it('stores the session, opens a page and sends a later /login to /home', async () => {
    await signIn(page, 'store1');
    const state = await sessionState(page);
    expect(state.token).toBeTruthy();
    expect(state.userInfo?.userName).toBe('store1');
    expect(Array.isArray(state.userMenu)).toBe(true);
    expect(Array.isArray(state.permissions)).toBe(true);
    const cookies = await context.cookies();
    expect(cookies.find((c) => c.name === 'username')?.value).toBe('store1');
    await expect
      .poll(() => page.locator('.el-message--success').allInnerTexts())
      .toEqual([
        expect.stringMatching(/^(凌晨|早上|上午|中午|下午|傍晚|晚上|夜里)好，欢迎回来！$/),
      ]);

    await page.goto('/login');
    await page.waitForURL((url) => url.pathname === '/home');
  });

  it('shows the refusal and a new captcha after a wrong password, keeping the typed values', async () => {
    await page.goto('/login');
    await fillAccountForm(page, 'store1', 'not-the-password');
    const oldKey = await shownCaptchaKey(page);
    const oldImg = await page.locator('img.login-content-code').getAttribute('src');
    await submit().click();
    await expect
      .poll(() => page.locator('.el-message--error').allInnerTexts())
      .toContain('用户名或密码错误');
    const newKey = await shownCaptchaKey(page, oldKey);
    expect(newKey).not.toBe(oldKey);
    expect(await page.locator('img.login-content-code').getAttribute('src')).not.toBe(oldImg);
    expect(await page.inputValue('input[name="username"]')).toBe('store1');
    expect(new URL(page.url()).pathname).toBe('/login');
  });

  it('sends one sign-in request for a double click', async () => {
    await page.goto('/login');
    await fillAccountForm(page, 'store2');
    const sent = await countRequests(page, '/api/v1/system/login', async () => {
      await submit().dblclick();
      await page.waitForURL((url) => url.pathname !== '/login');
    });
    expect(sent).toBe(1);
  });

  it('sends nothing while fields are empty and names each one', async () => {
    await page.goto('/login');
    await shownCaptchaKey(page);
    const sent = await countRequests(page, '/api/v1/system/login', async () => {
      await submit().click();
      await page.getByText('验证码不能为空').waitFor();
    });
    expect(sent).toBe(0);
    await expect
      .poll(() => page.locator('.el-form-item__error').allInnerTexts())
      .toEqual(['用户名不能为空', '密码不能为空', '验证码不能为空']);
  });

  it('loads a new captcha when the picture is clicked', async () => {
    await page.goto('/login');
    const first = await shownCaptchaKey(page);
    await page.locator('img.login-content-code').click();
    expect(await shownCaptchaKey(page, first)).not.toBe(first);
  });
});

describe('sign-in by e-mail code', () => {
  const openEmailTab = async () => {
    await page.goto('/login');
    await page.getByRole('tab', { name: '邮箱验证码登录' }).click();
  };
  const codeButton = () => page.locator('.login-content-send');

  it('asks for the account first and starts no count-down', async () => {
    await openEmailTab();
    await page.fill('input[name="email"]', emailOf('admin'));
    await codeButton().click();
    await expect
      .poll(() => page.locator('.el-message--warning').allInnerTexts())
      .toContain('请先输入账号');
    expect((await codeButton().innerText()).trim()).toBe('获取验证码');
    expect(await codeButton().isDisabled()).toBe(false);
  });

  it('mails a code, counts down on the button and signs the administrator in', async () => {
    const dataDir = inject('dataDir');
    await openEmailTab();
    await page.fill('input[name="userName"]', 'admin');
    await page.fill('input[name="email"]', emailOf('admin'));
    const seen = outboxFiles(dataDir);
    await codeButton().click();
    await expect
      .poll(() => page.locator('.el-message--success').allInnerTexts())
      .toContain('验证码已发送，请查收邮件');
    expect((await codeButton().innerText()).trim()).toMatch(/^\d{1,2}s后重发$/);
    expect(await codeButton().isDisabled()).toBe(true);

    await page.fill('input[name="code"]', await waitForEmailCode(dataDir, emailOf('admin'), seen));
    await page.getByRole('button', { name: '登录', exact: true }).click();
    await page.waitForURL((url) => url.pathname !== '/login');
    const state = await sessionState(page);
    expect(state.userInfo?.userName).toBe('admin');
    expect(state.permissions).toContain('*/*/*');
  });
});
