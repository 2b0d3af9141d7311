// Departments, posts, dictionaries, parameters and the monitoring pages, as the administrator,
// against the real server.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Locator, Page } from 'playwright-core';
import { endSessions, launchBrowser, newPage, sessionState, signIn } from './harness';

let browser: Browser;
let context: BrowserContext;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  ({ context, page } = await newPage(browser));
  await signIn(page, 'admin');
});
afterEach(async () => {
  await context.close();
});

const successToast = (p: Page) => p.locator('.el-message--success').allInnerTexts();
const errorToast = (p: Page) => p.locator('.el-message--error').allInnerTexts();

/** Opens a page by address and waits until its list has answered. */
async function openList(path: string, listPath: string): Promise<void> {
  const answered = page.waitForResponse((r) => new URL(r.url()).pathname === listPath);
  await page.goto(path);
  await answered;
}

/** The body row holding `text` in the (only) administration table of the page. */
const row = (text: string): Locator =>
  page.locator('.el-table__body-wrapper tr.el-table__row', { hasText: text });

/** Clicks a button and waits for the list request that follows. */
async function andReload(listPath: string, action: () => Promise<void>): Promise<void> {
  const answered = page.waitForResponse((r) => new URL(r.url()).pathname === listPath);
  await action();
  await answered;
}

/** Answers the open warning box with `button` after checking its text. */
async function confirmBox(text: string, button: string): Promise<void> {
  const box = page.locator('.el-message-box');
  await box.getByText(text, { exact: true }).waitFor();
  expect(await box.locator('.el-message-box__title').innerText()).toBe('提示');
  await box.getByRole('button', { name: button }).click();
}

const dialog = (title: string) => page.getByRole('dialog', { name: title });

describe('departments and posts', () => {
  it('adds a department under the top one, finds it and deletes it', async () => {
    const list = '/api/v1/system/dept/list';
    await openList('/system/dept', list);
    const top = page.locator('.el-table__body-wrapper tr.el-table__row').first();
    const topName = (await top.locator('td').first().innerText()).trim();
    await top.getByRole('button', { name: '新增' }).click();
    const editor = dialog('添加部门');
    // The row's department is chosen as parent (shown with its number of children).
    await expect.poll(() => editor.locator('.el-cascader input').inputValue()).toContain(topName);
    await editor.getByPlaceholder('请输入部门名称').fill('E2E检验部');
    await andReload(list, () => editor.getByRole('button', { name: '添 加' }).click());
    await expect.poll(() => successToast(page)).toContain('部门添加成功');
    await row('E2E检验部').waitFor();

    await page.locator('.admin-list-search').getByPlaceholder('请输入部门名称').fill('E2E检验');
    await andReload(list, () => page.getByRole('button', { name: '查询' }).click());
    await expect
      .poll(() => page.locator('.el-table__body-wrapper tr.el-table__row').count())
      .toBe(1);

    await row('E2E检验部').getByRole('button', { name: '删除' }).click();
    await andReload(list, () => confirmBox('此操作将永久删除部门：E2E检验部, 是否继续?', '删除'));
    await expect.poll(() => successToast(page)).toContain('删除成功');
    await expect.poll(() => row('E2E检验部').count()).toBe(0);
  });

  it('adds a post, finds it by code and deletes it', async () => {
    const list = '/api/v1/system/post/list';
    await openList('/system/post', list);
    await page.getByRole('button', { name: '删除岗位' }).click();
    await expect.poll(() => errorToast(page)).toContain('请选择要删除的数据。');

    await page.getByRole('button', { name: '新增岗位' }).click();
    const editor = dialog('添加岗位');
    await editor.getByPlaceholder('请输入岗位名称').fill('E2E验光师');
    await editor.getByPlaceholder('请输入编码名称').fill('e2e-optometrist');
    await andReload(list, () => editor.getByRole('button', { name: '新 增' }).click());
    await expect.poll(() => successToast(page)).toContain('岗位添加成功');

    await page.getByPlaceholder('请输入岗位编码').fill('e2e-optometrist');
    await andReload(list, () => page.getByRole('button', { name: '查询' }).click());
    await expect
      .poll(() => page.locator('.el-table__body-wrapper tr.el-table__row').count())
      .toBe(1);
    await row('E2E验光师').getByRole('button', { name: '删除' }).click();
    await andReload(list, () => confirmBox('此操作将永久删除岗位：“E2E验光师”，是否继续?', '确认'));
    await expect.poll(() => successToast(page)).toContain('删除成功');
    await expect.poll(() => row('E2E验光师').count()).toBe(0);
  });
});

describe('dictionaries and parameters', () => {
  /** Adds an entry in the open entry view. */
  async function addEntry(label: string, value: string, type: string) {
    await page.getByRole('button', { name: '新增字典' }).click();
    const editor = dialog('添加字典');
    expect(await editor.locator('input[disabled]').inputValue()).toBe(type);
    await editor.getByPlaceholder('请输入数据标签').fill(label);
    await editor.getByPlaceholder('请输入数据键值').fill(value);
    await andReload('/api/v1/system/dict/data/list', () =>
      editor.getByRole('button', { name: '添 加' }).click(),
    );
    await expect.poll(() => successToast(page)).toContain('字典数据添加成功');
    await editor.waitFor({ state: 'hidden' });
  }

  it('adds a type with two entries, reached from the type list', async () => {
    await openList('/system/dict', '/api/v1/system/dict/type/list');
    await page.getByRole('button', { name: '新增字典' }).click();
    const editor = dialog('添加字典');
    await editor.getByPlaceholder('请输入字典名称').fill('E2E镜框颜色');
    await editor.getByPlaceholder('请输入字典类型').fill('e2e_frame_colour');
    await andReload('/api/v1/system/dict/type/list', () =>
      editor.getByRole('button', { name: '添 加' }).click(),
    );
    await expect.poll(() => successToast(page)).toContain('字典类型添加成功');

    await andReload('/api/v1/system/dict/data/list', () =>
      row('E2E镜框颜色').getByRole('link', { name: 'e2e_frame_colour' }).click(),
    );
    await page.waitForURL((url) => url.pathname === '/system/dict/data/list/e2e_frame_colour');
    await addEntry('琥珀', 'amber', 'e2e_frame_colour');
    await addEntry('玳瑁', 'tortoise', 'e2e_frame_colour');
    expect(
      await page
        .locator('.el-table__body-wrapper tr.el-table__row td:nth-child(3)')
        .allInnerTexts(),
    ).toEqual(expect.arrayContaining(['琥珀', '玳瑁']));
  });

  it('a new entry of a dictionary that a select reads shows there at once', async () => {
    await openList('/system/dict/data/list/admin_login_status', '/api/v1/system/dict/data/list');
    await addEntry('E2E待核', '7', 'admin_login_status');
    await addEntry('E2E锁定', '8', 'admin_login_status');

    await openList('/monitor/loginLog', '/api/v1/system/loginLog/list');
    await page.locator('.admin-list-search .el-select', { hasText: '登录状态' }).click();
    const options = page.locator('.el-select-dropdown:visible .el-select-dropdown__item');
    await expect
      .poll(() => options.allInnerTexts())
      .toEqual(expect.arrayContaining(['成功', '失败', 'E2E待核', 'E2E锁定']));
  });

  it('adds a parameter and changes its value', async () => {
    const list = '/api/v1/system/config/list';
    await openList('/system/config', list);
    await page.getByRole('button', { name: '新增参数' }).click();
    let editor = dialog('添加参数');
    await editor.getByPlaceholder('请输入参数名称').fill('E2E默认镜片数');
    await editor.getByPlaceholder('请输入参数键名').fill('e2e.lens.default');
    await editor.getByPlaceholder('请输入参数键值').fill('2');
    await andReload(list, () => editor.getByRole('button', { name: '添 加' }).click());
    await expect.poll(() => successToast(page)).toContain('参数添加成功');

    const loaded = page.waitForResponse(
      (r) => new URL(r.url()).pathname === '/api/v1/system/config/get',
    );
    await row('e2e.lens.default').getByRole('button', { name: '修改' }).click();
    editor = dialog('修改参数');
    await loaded;
    const value = editor.getByPlaceholder('请输入参数键值');
    await expect.poll(() => value.inputValue()).toBe('2');
    await value.fill('4');
    await andReload(list, () => editor.getByRole('button', { name: '修 改' }).click());
    await expect.poll(() => successToast(page)).toContain('参数修改成功');
    await expect.poll(() => row('e2e.lens.default').locator('td').nth(4).innerText()).toBe('4');
  });
});

describe('monitoring', () => {
  it('forces a second browser’s session out; that browser gets the expiry alert; its sign-in is logged', async () => {
    await endSessions('store1');
    const other = await newPage(browser);
    try {
      await signIn(other.page, 'store1');

      await openList('/monitor/online', '/api/v1/system/online/list');
      await page.getByPlaceholder('请输入登录名称').fill('store1');
      await andReload('/api/v1/system/online/list', () =>
        page.getByRole('button', { name: '查询' }).click(),
      );
      const session = page.locator('.el-table__body-wrapper tr.el-table__row');
      await expect.poll(() => session.count()).toBe(1);
      expect(await session.locator('td').nth(3).innerText()).toBe('store1');
      await session.getByRole('button', { name: '强退' }).click();
      await andReload('/api/v1/system/online/list', () =>
        confirmBox('将强制用户下线，是否继续?', '确认'),
      );
      await expect.poll(() => successToast(page)).toContain('退出成功');
      await expect.poll(() => session.count()).toBe(0);

      // The other browser's next server call is refused: the expiry alert.
      expect((await sessionState(other.page)).token).toBeTruthy();
      await other.page.goto('/personal');
      const box = other.page.locator('.el-message-box');
      await box.getByText('登录状态已过期，请重新登录').waitFor();
      await box.getByRole('button', { name: '确定' }).click();
      await other.page.waitForURL((url) => url.pathname === '/login');
    } finally {
      await other.context.close();
    }

    await openList('/monitor/loginLog', '/api/v1/system/loginLog/list');
    await page.getByPlaceholder('请输入用户名称').fill('store1');
    await andReload('/api/v1/system/loginLog/list', () =>
      page.getByPlaceholder('请输入用户名称').press('Enter'),
    );
    const newest = page.locator('.el-table__body-wrapper tr.el-table__row').first();
    // selection, 编号, 登录名称, 登录地址, 登录地点, 浏览器, 操作系统, 登录状态 …
    const cell = (i: number) => newest.locator('td').nth(i).innerText();
    expect(await cell(2)).toBe('store1');
    expect(await cell(3)).toBe('127.0.0.1');
    // The label comes with the dictionary's own answer.
    await expect.poll(() => cell(7)).toBe('成功');
  });

  it('opens an operation record in the detail drawer', async () => {
    // Leave at least one operation in the log.
    await openList('/system/post', '/api/v1/system/post/list');
    await page.getByRole('button', { name: '新增岗位' }).click();
    const editor = dialog('添加岗位');
    await editor.getByPlaceholder('请输入岗位名称').fill('E2E日志岗');
    await editor.getByPlaceholder('请输入编码名称').fill('e2e-log');
    await editor.getByRole('button', { name: '新 增' }).click();
    await expect.poll(() => successToast(page)).toContain('岗位添加成功');

    const sent = page.waitForRequest(
      (r) => new URL(r.url()).pathname === '/api/v1/system/operLog/list',
    );
    await openList('/monitor/operLog', '/api/v1/system/operLog/list');
    // Opening sends nothing but the page.
    expect([...new URL((await sent).url()).searchParams.keys()].sort()).toEqual([
      'pageNum',
      'pageSize',
    ]);
    await page.getByRole('button', { name: '展开搜索' }).click();
    await page.getByPlaceholder('请输入操作人员').waitFor();
    await page.getByRole('button', { name: '收起搜索' }).click();

    const first = page.locator('.el-table__body-wrapper tr.el-table__row').first();
    const [, operId, title] = await first.locator('td').allInnerTexts();
    const fetched = page.waitForResponse(
      (r) => new URL(r.url()).pathname === '/api/v1/system/operLog/get',
    );
    // The action column is pinned: its buttons live in the fixed copy of the table.
    await page
      .locator('.el-table__fixed-right tr.el-table__row, tr.el-table__row')
      .first()
      .getByRole('button', { name: '详情' })
      .click();
    await fetched;
    const drawer = page.locator('.el-drawer', { hasText: '操作日志详情' });
    const item = (label: string) =>
      drawer.locator('.el-form-item', { hasText: label }).locator('.el-form-item__content');
    await expect.poll(() => item('日志编号').innerText()).toBe(operId);
    expect(await item('系统模块').innerText()).toBe(title);
  });

  it('draws both gauges with the server’s figures; ECharts loads on that page alone', async () => {
    // Every script the other administration pages load.
    const scripts = new Set<string>();
    page.on('response', (r) => {
      if (r.request().resourceType() === 'script') scripts.add(r.url());
    });
    for (const [path, list] of [
      ['/system/dept', '/api/v1/system/dept/list'],
      ['/system/post', '/api/v1/system/post/list'],
      ['/system/dict', '/api/v1/system/dict/type/list'],
      ['/system/config', '/api/v1/system/config/list'],
      ['/monitor/online', '/api/v1/system/online/list'],
      ['/monitor/loginLog', '/api/v1/system/loginLog/list'],
      ['/monitor/operLog', '/api/v1/system/operLog/list'],
    ]) {
      await openList(path, list);
    }
    await page.waitForLoadState('networkidle');
    const elsewhere = [...scripts];

    // Every answer of the status poll, newest last.
    const cpuValues: number[] = [];
    page.on('response', async (r) => {
      if (new URL(r.url()).pathname !== '/api/v1/system/monitor/server') return;
      const body = (await r.json().catch(() => null)) as { data?: { cpuUsed: number } } | null;
      if (body?.data) cpuValues.push(body.data.cpuUsed);
    });
    await openList('/monitor/server', '/api/v1/system/monitor/server');
    const gauges = page.locator('[data-gauge]');
    await expect.poll(() => gauges.locator('canvas').count()).toBe(2);
    // The gauges describe what they draw for screen readers: the value of the latest answer.
    const described = async () => {
      const label = (await gauges.first().getAttribute('aria-label')) ?? '';
      return cpuValues.some((v) => label.includes(String(v))) && label.includes('CPU使用率');
    };
    await expect.poll(described).toBe(true);
    expect(await gauges.nth(1).getAttribute('aria-label')).toContain('内存使用率');
    // The canvas holds a drawing, not an empty surface.
    const painted = await gauges
      .first()
      .locator('canvas')
      .evaluate((canvas: HTMLCanvasElement) => {
        const { data } = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height);
        return data.some((byte, i) => i % 4 === 3 && byte > 0);
      });
    expect(painted).toBe(true);

    const isEcharts = async (url: string) =>
      (await (await fetch(url)).text()).includes('_echarts_instance_');
    const newScripts = [...scripts].filter((s) => !elsewhere.includes(s));
    expect((await Promise.all(newScripts.map(isEcharts))).some(Boolean)).toBe(true);
    expect((await Promise.all(elsewhere.map(isEcharts))).some(Boolean)).toBe(false);
  });

  it('clears the cache from the top bar and reloads the menu', async () => {
    await page.goto('/home');
    await page.locator('.layout-aside').waitFor();
    const menuFetched = page.waitForResponse(
      (r) => new URL(r.url()).pathname === '/api/v1/system/user/getUserMenus',
    );
    const cleared = page.waitForResponse(
      (r) => new URL(r.url()).pathname === '/api/v1/system/cache/remove',
    );
    await page.locator('[title="清除缓存"]').click();
    // The page reloads at once: the answer's body is gone with the old page, its status stays.
    expect((await cleared).status()).toBe(200);
    // The reload finds no menu in the session and asks the server for it.
    await menuFetched;
    await page.locator('.layout-aside .el-menu-item').first().waitFor();
    expect((await sessionState(page)).userMenu?.length).toBeGreaterThan(0);
  });
});
