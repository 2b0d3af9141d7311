import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { API_ORIGIN, SEED_PASSWORD, apiToken, sessionState, signIn, toasts } from './harness';
import { pagePerTest } from './pagePerTest';

// The first bytes of a PNG picture: enough for the server's picture check.
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

let page: Page;
pagePerTest((opened) => ({ page } = opened));

async function openPersonal() {
  await page.goto('/personal');
  await page.getByText('更新个人信息').waitFor();
  await page.waitForLoadState('networkidle');
}

describe('personal centre', () => {
  it('saving stores the returned token and user record', async () => {
    await signIn(page, 'store2');
    const before = await sessionState(page);
    await openPersonal();
    const nickname = page.getByPlaceholder('请输入昵称');
    await nickname.fill('二号店');
    await page.getByRole('button', { name: '更新个人信息' }).click();
    await expect
      .poll(() => page.locator('.el-message--success').allInnerTexts())
      .toContain('已更新');
    const after = await sessionState(page);
    expect(after.token).toBeTruthy();
    expect(after.token).not.toBe(before.token);
    expect(after.userInfo?.userNickname).toBe('二号店');
    // The page goes on working with the new token.
    await page.reload();
    await page.getByText('更新个人信息').waitFor();
    await expect.poll(() => page.getByPlaceholder('请输入昵称').inputValue()).toBe('二号店');
  });

  it('two saves and two avatar uploads in one visit all succeed', async () => {
    // Every save (an upload saves too) replaces the session token; each next call must use it.
    await signIn(page, 'store2');
    await openPersonal();
    const envelope = async (path: string, action: () => Promise<unknown>) => {
      const [response] = await Promise.all([
        page.waitForResponse(
          (r) => new URL(r.url()).pathname === path && r.request().method() !== 'OPTIONS',
        ),
        action(),
      ]);
      return (await response.json()) as { code: number; message: string; data: unknown };
    };
    const EDIT = '/api/v1/system/personal/edit';
    const UPLOAD = '/api/v1/system/upload/singleImg';

    for (const nickname of ['二号店甲', '二号店']) {
      await page.getByPlaceholder('请输入昵称').fill(nickname);
      const saved = await envelope(EDIT, () =>
        page.getByRole('button', { name: '更新个人信息' }).click(),
      );
      expect(saved).toMatchObject({ code: 0 });
    }

    const file = page.locator('.personal-avatar input[type="file"]');
    const paths: string[] = [];
    for (const colour of [0x00, 0xff]) {
      const savedAfter = page.waitForResponse(
        (r) => new URL(r.url()).pathname === EDIT && r.request().method() !== 'OPTIONS',
      );
      const uploaded = await envelope(UPLOAD, () =>
        file.setInputFiles({
          name: `avatar-${colour}.png`,
          mimeType: 'image/png',
          buffer: Buffer.concat([PNG_SIGNATURE, Buffer.from([colour])]),
        }),
      );
      expect(uploaded, uploaded.message).toMatchObject({ code: 0 });
      paths.push((uploaded.data as { path: string }).path);
      // The upload saves the new avatar by itself.
      expect(await (await savedAfter).json()).toMatchObject({ code: 0 });
    }
    await expect
      .poll(async () => String((await sessionState(page)).userInfo?.avatar ?? ''))
      .toContain(paths[1]);
    expect(await toasts(page).then((shown) => shown.filter((t) => t !== '已更新'))).toEqual([]);
  });

  it('the password dialog refuses a short or unconfirmed password and changes a good one', async () => {
    await signIn(page, 'reviewer');
    await openPersonal();
    await page.getByRole('button', { name: '立即修改' }).click();
    const dialog = page.getByRole('dialog', { name: '修改密码' });
    await dialog.getByPlaceholder('请输入原密码').fill(SEED_PASSWORD);
    await dialog.getByPlaceholder('请输入6位以上密码').fill('12345');
    await dialog.getByPlaceholder('请再次输入密码').fill('123456');
    await dialog.getByRole('button', { name: '确定' }).click();
    await dialog.getByText('密码长度不能少于6位').waitFor();
    await dialog.getByText('两次输入密码不一致').waitFor();

    const changed = 'Changed-Pass-2026';
    await dialog.getByPlaceholder('请输入6位以上密码').fill(changed);
    await dialog.getByPlaceholder('请再次输入密码').fill(changed);
    await dialog.getByRole('button', { name: '确定' }).click();
    await expect
      .poll(() => page.locator('.el-message--success').allInnerTexts())
      .toContain('密码修改成功');
    await dialog.waitFor({ state: 'hidden' });

    // The new password signs in; put the seeded one back for the other tests.
    const token = await apiToken('reviewer', changed);
    const restored = await fetch(`${API_ORIGIN}/api/v1/system/personal/resetPwd`, {
      method: 'PUT',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ oldPassword: changed, password: SEED_PASSWORD }),
    });
    expect(((await restored.json()) as { code: number }).code).toBe(0);
  });
});
