// Administration in the browser against the order server: the administrator adds a store user,
// finds it by the department tree and by search, disables and enables it, resets its password;
// a new role granting only the OK-lens list is given to it and is all it sees after signing in;
// a menu entry gets an icon from the selector; everything added is deleted again. A store
// account that may list menus but not change them sees none of the change buttons.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import {
  API_ORIGIN,
  apiToken,
  launchBrowser,
  newPage,
  sessionState,
  signIn,
  type Account,
} from './harness';

const RUN = Date.now() % 100000;
const ROLE = `镜单角色${RUN}`;
const USER = `e2eu${RUN}`;
const NICK = `测试员${RUN}`;
const FIRST_PASSWORD = `First-${RUN}-pw`;
const NEW_PASSWORD = `Second-${RUN}-pw`;
const MENU_TITLE = `测试目录${RUN}`;
const MENU_RULE = `e2eDir${RUN}`;
const STORE_DEPT = '杭州西湖加盟店';
// Each step drives several pages on a machine shared with builds; allow it time.
const SLOW = 240_000;

let browser: Browser;
let adminToken: string;

interface Envelope<T> {
  code: number;
  message: string;
  data: T;
}

async function api<T>(method: string, path: string, body?: object): Promise<Envelope<T>> {
  const response = await fetch(`${API_ORIGIN}/api/v1/${path}`, {
    method,
    headers: { Authorization: `Bearer ${adminToken}`, 'Content-Type': 'application/json' },
    body: body ? JSON.stringify(body) : undefined,
  });
  return (await response.json()) as Envelope<T>;
}

interface UserRow {
  id: number;
  userName: string;
  userStatus: number;
}
async function findUser(): Promise<UserRow | undefined> {
  const found = await api<{ userList?: UserRow[] }>(
    'GET',
    `system/user/list?pageNum=1&pageSize=10&keyWords=${USER}`,
  );
  return found.data.userList?.find((u) => u.userName === USER);
}

interface RoleRow {
  id: number;
  name: string;
}
async function findRole(): Promise<RoleRow | undefined> {
  const found = await api<{ list?: RoleRow[] }>(
    'GET',
    `system/role/list?pageNum=1&pageSize=50&roleName=${encodeURIComponent(ROLE)}`,
  );
  return found.data.list?.find((r) => r.name === ROLE);
}

interface MenuRow {
  id: number;
  pid: number;
  name: string;
  title: string;
}
async function allMenus(): Promise<MenuRow[]> {
  return (await api<{ rules?: MenuRow[] }>('GET', 'system/menu/list')).data.rules ?? [];
}

/** Waits for the toast (it fails the step when it never shows); toasts vanish after 3 s. */
async function expectToast(page: Page, text: string) {
  await page.locator('.el-message__content', { hasText: text }).first().waitFor();
}

function dialog(page: Page, title: string): Locator {
  return page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) });
}

function formItem(scope: Locator, label: string): Locator {
  return scope.locator('.el-form-item', {
    has: scope.page().locator('.el-form-item__label', { hasText: new RegExp(`^${label}$`) }),
  });
}

async function chooseOption(page: Page, field: Locator, option: string) {
  await field.locator('.el-select__wrapper').click();
  await page.locator('.el-select-dropdown__item:visible', { hasText: option }).first().click();
}

function tableRow(page: Page, text: string): Locator {
  return page.locator('.el-table__body tr', { hasText: text });
}

async function confirmBox(page: Page, text: string, button: string) {
  const box = page.locator('.el-message-box', { hasText: text });
  await box.waitFor();
  await box.getByRole('button', { name: button }).click();
}

/** The titles of the delivered menu tree of the signed-in user, depth first. */
async function menuTitles(page: Page): Promise<string[]> {
  interface Entry {
    meta?: { title?: string };
    children?: Entry[];
  }
  const walk = (entries: Entry[]): string[] =>
    entries.flatMap((e) => [e.meta?.title ?? '', ...walk(e.children ?? [])]);
  return walk(((await sessionState(page)).userMenu ?? []) as Entry[]);
}

beforeAll(async () => {
  browser = await launchBrowser();
  adminToken = await apiToken('admin');
});

afterAll(async () => {
  // Leaves nothing behind when a step failed half-way.
  const user = await findUser().catch(() => undefined);
  if (user) await api('DELETE', 'system/user/delete', { ids: [user.id] });
  const role = await findRole().catch(() => undefined);
  if (role) await api('DELETE', 'system/role/delete', { ids: [role.id] });
  const menu = (await allMenus().catch(() => [])).find((m) => m.name === MENU_RULE);
  if (menu) await api('DELETE', 'system/menu/delete', { ids: [menu.id] });
  await browser?.close();
});

describe('administration', () => {
  let admin: Page;

  beforeAll(async () => {
    admin = (await newPage(browser)).page;
    await signIn(admin, 'admin');
  }, SLOW);

  it(
    'adds a role granting only the OK-lens order list',
    async () => {
      await admin.goto('/system/role');
      await admin.getByRole('button', { name: '新增角色' }).click();
      const editor = dialog(admin, '添加角色');
      await editor.waitFor();
      await editor.getByPlaceholder('请输入角色名称').fill(ROLE);
      await editor.locator('.el-checkbox', { hasText: '父子联动' }).click();
      await editor.locator('.el-checkbox', { hasText: '展开/折叠' }).click();
      const node = editor.locator('.el-tree-node__content', { hasText: /^OK镜订单$/ });
      await node.locator('.el-checkbox').click();
      await editor.getByRole('button', { name: '新 增' }).click();
      await expectToast(admin, '角色添加成功');
      await editor.waitFor({ state: 'hidden' });
      await expect.poll(() => tableRow(admin, ROLE).count()).toBe(1);

      // Half-checked 订单管理 first, then the list page and its buttons.
      const role = (await findRole())!;
      const granted = await api<{ menuIds: number[] }>('GET', `system/role/get?id=${role.id}`);
      const menus = await allMenus();
      const byId = new Map(menus.map((m) => [m.id, m]));
      const names = granted.data.menuIds.map((id) => byId.get(id)?.name);
      expect(names).toContain('apiV1Order');
      expect(names).toContain('apiV1OrderList');
      expect(names).not.toContain('apiV1OrderTiantongList');
    },
    SLOW,
  );

  it(
    'adds a user in a store department and finds it by the tree and by search',
    async () => {
      await admin.goto('/system/user');
      await admin.getByRole('button', { name: '新增用户' }).click();
      const editor = dialog(admin, '添加用户');
      await editor.waitFor();
      await editor.getByPlaceholder('请输入账户名称').fill(USER);
      await formItem(editor, '账户密码').locator('input').fill(FIRST_PASSWORD);
      await editor.getByPlaceholder('请输入用户昵称').fill(NICK);
      await chooseOption(admin, formItem(editor, '关联角色'), ROLE);
      await admin.keyboard.press('Escape');
      await formItem(editor, '部门').locator('.el-cascader').click();
      await admin.locator('.el-cascader-node', { hasText: '总部' }).first().click();
      await admin
        .locator('.el-cascader-node', { hasText: STORE_DEPT })
        .locator('.el-radio')
        .click();
      await editor.getByPlaceholder('请输入手机号').fill('13912345678');
      await editor.getByRole('button', { name: '添 加' }).click();
      await expectToast(admin, '用户添加成功');
      await editor.waitFor({ state: 'hidden' });

      await admin.getByPlaceholder('请输入部门名称').fill('西湖');
      await expect.poll(() => admin.locator('.dept-tree .el-tree-node:visible').count()).toBe(2);
      await admin.locator('.dept-tree .el-tree-node__content', { hasText: STORE_DEPT }).click();
      await expect.poll(() => tableRow(admin, USER).count()).toBe(1);
      await expect
        .poll(async () =>
          (await admin.locator('.el-table__body tr').allInnerTexts()).every((t) =>
            t.includes(STORE_DEPT),
          ),
        )
        .toBe(true);

      const keyWords = admin.getByPlaceholder('请输入用户账号或姓名');
      await keyWords.fill(USER);
      await keyWords.press('Enter');
      await expect.poll(() => admin.locator('.el-table__body tr').count()).toBe(1);
      await expect(tableRow(admin, USER).innerText()).resolves.toContain(ROLE);
    },
    SLOW,
  );

  it(
    'disables and enables the user, then resets its password',
    async () => {
      const row = tableRow(admin, USER);
      await row.locator('.el-switch').click();
      await confirmBox(admin, `确认要"停用"："${USER}"用户吗?`, '确定');
      await expectToast(admin, '停用成功');
      await expect.poll(async () => (await findUser())?.userStatus).toBe(0);

      await row.locator('.el-switch').click();
      await confirmBox(admin, `确认要"启用"："${USER}"用户吗?`, '确定');
      await expectToast(admin, '启用成功');
      await expect.poll(async () => (await findUser())?.userStatus).toBe(1);

      await row.getByRole('button', { name: '重置' }).click();
      const box = admin.locator('.el-message-box', { hasText: `请输入"${USER}"的新密码` });
      // Typed unseen, and the message does not repeat it.
      const input = box.locator('input');
      await expect(input.getAttribute('type')).resolves.toBe('password');
      await input.fill(NEW_PASSWORD);
      await box.getByRole('button', { name: '确定' }).click();
      await expectToast(admin, '修改成功');
      expect((await admin.locator('.el-message__content').allInnerTexts()).join()).not.toContain(
        NEW_PASSWORD,
      );
    },
    SLOW,
  );

  it(
    'the new user signs in with the new password and sees only the OK-lens list',
    async () => {
      const { context, page } = await newPage(browser);
      await signIn(page, USER as Account, NEW_PASSWORD);
      expect(await menuTitles(page)).toEqual(['订单管理', 'OK镜订单']);
      const aside = page.locator('.layout-aside');
      await aside.getByText('订单管理').first().waitFor();
      expect(await aside.innerText()).not.toContain('系统管理');
      await context.close();
    },
    SLOW,
  );

  it(
    'adds a menu entry with an icon picked in the selector and shows it in the tree',
    async () => {
      await admin.goto('/system/menu');
      await admin.getByRole('button', { name: '新增菜单' }).click();
      const editor = dialog(admin, '新增菜单');
      await editor.waitFor();
      await editor.getByPlaceholder('请填写菜单名称').fill(MENU_TITLE);
      await editor.getByPlaceholder('后端 aip 地址').fill(MENU_RULE);
      await editor.getByPlaceholder('路由中的 path 值').fill(`/e2e${RUN}`);

      const iconInput = formItem(editor, '菜单图标').locator('input');
      await iconInput.click();
      const panel = admin.locator('.icon-selector-popper:visible');
      await panel.locator('.icon-selector-set', { hasText: 'ele' }).click();
      await iconInput.fill('zzzz');
      await panel.getByText('无相关图标').waitFor();
      await iconInput.fill('star');
      await panel.locator('[title="ele-StarFilled"]').click();
      await expect(iconInput.getAttribute('placeholder')).resolves.toBe('ele-StarFilled');

      await editor.getByRole('button', { name: '新 增' }).click();
      await expectToast(admin, '菜单添加成功');
      await editor.waitFor({ state: 'hidden' });

      await admin.getByPlaceholder('请输入菜单名称').fill(MENU_TITLE);
      await admin.getByRole('button', { name: '查询' }).click();
      const row = tableRow(admin, MENU_TITLE);
      await expect.poll(() => row.count()).toBe(1);
      await expect(row.locator('td').first().locator('i.el-icon svg').count()).resolves.toBe(1);
      const stored = (await allMenus()).find((m) => m.name === MENU_RULE);
      expect(stored).toMatchObject({ title: MENU_TITLE, pid: 0 });
    },
    SLOW,
  );

  it(
    'a store account allowed to list menus sees none of the change buttons',
    async () => {
      // Grant the role the menu page with its list operation only (no add, update, delete).
      const role = (await findRole())!;
      const current = await api<{ role: Record<string, unknown>; menuIds: number[] }>(
        'GET',
        `system/role/get?id=${role.id}`,
      );
      const menus = await allMenus();
      const id = (name: string) => menus.find((m) => m.name === name)!.id;
      const extra = [
        id('apiV1System'),
        id('apiV1SystemAuthMenuList'),
        id('api/v1/system/menu/list'),
      ];
      const saved = await api('PUT', 'system/role/edit', {
        ...current.data.role,
        menuIds: [...current.data.menuIds, ...extra],
      });
      expect(saved.code).toBe(0);

      const { context, page } = await newPage(browser);
      await signIn(page, USER as Account, NEW_PASSWORD);
      await page.goto('/system/menu');
      await expect.poll(() => tableRow(page, '系统管理').count()).toBe(1);
      for (const name of ['新增菜单', '新增', '修改', '删除']) {
        expect(await page.getByRole('button', { name, exact: true }).count()).toBe(0);
      }
      // The administrator, holding every permission, sees them on the same page.
      await admin.goto('/system/menu');
      await expect
        .poll(() => admin.getByRole('button', { name: '修改' }).count())
        .toBeGreaterThan(0);
      await context.close();
    },
    SLOW,
  );

  it(
    'deletes the menu entry, the user and the role again',
    async () => {
      await admin.getByPlaceholder('请输入菜单名称').fill(MENU_TITLE);
      await admin.getByRole('button', { name: '查询' }).click();
      await expect.poll(() => tableRow(admin, MENU_TITLE).count()).toBe(1);
      await tableRow(admin, MENU_TITLE).getByRole('button', { name: '删除' }).click();
      await confirmBox(admin, `此操作将永久删除菜单：“${MENU_TITLE}”, 是否继续?`, '删除');
      await expectToast(admin, '删除成功');
      await expect.poll(() => tableRow(admin, MENU_TITLE).count()).toBe(0);

      await admin.goto('/system/user');
      const keyWords = admin.getByPlaceholder('请输入用户账号或姓名');
      await keyWords.fill(USER);
      await keyWords.press('Enter');
      await expect.poll(() => tableRow(admin, USER).count()).toBe(1);
      await tableRow(admin, USER).getByRole('button', { name: '删除' }).click();
      await confirmBox(admin, `此操作将永久删除用户：“${USER}”，是否继续?`, '确认');
      await expectToast(admin, '删除成功');
      await expect.poll(() => tableRow(admin, USER).count()).toBe(0);

      await admin.goto('/system/role');
      await tableRow(admin, ROLE).getByRole('button', { name: '删除' }).click();
      await confirmBox(admin, `此操作将永久删除角色："${ROLE}"，是否继续?`, '确认');
      await expectToast(admin, '删除成功');
      await expect.poll(() => tableRow(admin, ROLE).count()).toBe(0);

      expect([await findUser(), await findRole()]).toEqual([undefined, undefined]);
      expect((await allMenus()).some((m) => m.name === MENU_RULE)).toBe(false);
    },
    SLOW,
  );
});
