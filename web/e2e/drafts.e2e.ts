// Nothing typed into an order form is lost: a save cut off by the network, refused or failing
// on the server keeps the dialog with every value; closing it, reloading the page or an ended
// session keeps a draft in local storage that the same form offers again, for the same account
// only; the order lists list the drafts; drafts older than 30 days are gone at the next start.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { apiToken, launchBrowser, newPage, sessionState, signIn } from './harness';
import {
  api,
  choose,
  closeReminder,
  currentStep,
  expectToast,
  fillField,
  formItem,
  openMenu,
  ordersOf,
  SLOW,
} from './orderPages';

const RUN = Date.now() % 100000;
const DAY = 24 * 60 * 60 * 1000;

interface StoredDraft {
  account: number;
  kind: string;
  order: string;
  savedAt: number;
  patient: string;
  values: Record<string, unknown>;
}

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

/** Every draft in the page's local storage, whoever's. */
function storedDrafts(page: Page): Promise<StoredDraft[]> {
  return page.evaluate(() =>
    Object.keys(localStorage)
      .filter((k) => k.startsWith('orderDraft:'))
      .map((k) => JSON.parse(localStorage.getItem(k)!) as StoredDraft),
  );
}

/** The values of every field of a dialog (its hidden steps included), in page order. */
function fieldValues(dialog: Locator): Promise<string[]> {
  return dialog
    .locator('input, textarea')
    .evaluateAll((els) => els.map((e) => (e as HTMLInputElement).value));
}

const restoreQuestion = (page: Page) =>
  page.locator('.el-message-box', { hasText: '发现未提交的草稿' });

/** Answers the draft question; gives its text. */
async function answerDraft(page: Page, answer: '恢复' | '丢弃'): Promise<string> {
  const box = restoreQuestion(page);
  await box.waitFor();
  const text = (await box.locator('.el-message-box__message').innerText()).trim();
  await box.getByRole('button', { name: answer }).click();
  await box.waitFor({ state: 'hidden' });
  return text;
}

/** The count on the "草稿" button of the list shown, or null when it shows none. */
async function draftCount(page: Page): Promise<string | null> {
  const badge = page.locator('.order-drafts .el-badge__content');
  return (await badge.isVisible()) ? badge.innerText() : null;
}

async function openAfdForm(page: Page): Promise<Locator> {
  await openMenu(page, 'OK镜下单');
  await page.locator('.product-tile[data-design="afd"]').click();
  const dialog = page.locator('.okglass-order-dialog');
  await expect.poll(() => dialog.locator('.el-dialog__title').innerText()).toBe('添加AFD订单');
  return dialog;
}

async function openCustomForm(page: Page): Promise<Locator> {
  await openMenu(page, '订制片下单');
  await page.getByRole('tab', { name: '视清晰系列' }).click();
  await page.getByRole('button', { name: '视清晰-非球面' }).click();
  const dialog = page.locator('.custom-order-dialog');
  await expect.poll(() => dialog.locator('.el-dialog__title').innerText()).toBe('添加订制片订单');
  return dialog;
}

async function openPartnerForm(page: Page): Promise<Locator> {
  await openMenu(page, 'OK镜下单');
  await page.locator('.partner-tile[data-lens-type="优化环曲片"]').click();
  const dialog = page.locator('.tiantong-order-dialog');
  await expect
    .poll(() => dialog.locator('.el-dialog__title').innerText())
    .toBe('新增朗安康天瞳订单');
  return dialog;
}

const next = (dialog: Locator) => dialog.getByRole('button', { name: '下一步' }).click();

describe('order drafts', () => {
  it(
    'a save cut off by the network keeps the AFD dialog whole; closed and reopened, the draft restores every value',
    async () => {
      const { context, page } = await newPage(browser);
      const customer = `草稿甲${RUN}`;
      try {
        await signIn(page, 'store1');
        const dialog = await openAfdForm(page);
        await formItem(dialog, '姓名').locator('input').fill(customer);
        await fillField(dialog, 'age', '12');
        await formItem(dialog, '收件地址').locator('input').fill('杭州市西湖区文三路1号');
        await formItem(dialog, '联系电话').locator('input').fill('13812345678');
        await formItem(dialog, '联系人').locator('input').fill('王老师');
        await choose(dialog, '眼别', '左眼');
        await next(dialog);
        await fillField(dialog, 'sphere', '-2.5');
        await fillField(dialog, 'axis', '90');
        await next(dialog);
        await fillField(dialog, 'fk3Mm', '43.1');
        await fillField(dialog, 'reduction', '-2.5');
        await fillField(dialog, 'positioningArc', '42.25');
        await fillField(dialog, 'orderDiameter', '10.6');
        await next(dialog);
        await fillField(dialog, 'ozd', '6.2');
        await next(dialog);
        await choose(dialog, 'AFD', '3档');
        await formItem(dialog, '备注').locator('textarea').fill('网络中断时填写');
        const typed = await fieldValues(dialog);

        // The cable is pulled as the order goes out.
        await page.route('**/api/v1/order/okglass/add', (route) =>
          route.abort('internetdisconnected'),
        );
        await dialog.getByRole('button', { name: '提交订单' }).click();
        await expectToast(page, '网络连接错误');
        expect(await dialog.isVisible()).toBe(true);
        expect(await currentStep(dialog)).toBe('其他信息');
        expect(await fieldValues(dialog)).toEqual(typed);
        const [kept] = await storedDrafts(page);
        expect(kept).toMatchObject({
          kind: 'afd',
          order: 'new',
          patient: customer,
          values: { customerName: customer, age: 12, sphere: -2.5, afdInfo: '3档' },
        });

        await dialog.getByRole('button', { name: '取 消' }).click();
        await dialog.waitFor({ state: 'hidden' });
        await page.locator('.product-tile[data-design="afd"]').click();
        expect(await answerDraft(page, '恢复')).toMatch(
          /^发现未提交的草稿（\d{4}-\d\d-\d\d \d\d:\d\d:\d\d），是否恢复？$/,
        );
        expect(await fieldValues(dialog)).toEqual(typed);

        // Back on line, the restored order goes through and its draft is gone.
        await page.unroute('**/api/v1/order/okglass/add');
        for (let i = 0; i < 4; i++) await next(dialog);
        await dialog.getByRole('button', { name: '提交订单' }).click();
        await expectToast(page, '订单添加成功');
        await dialog.waitFor({ state: 'hidden' });
        expect(await storedDrafts(page)).toEqual([]);
        const [order] = await ordersOf<Record<string, unknown>>(
          await apiToken('store1'),
          'okglass',
          customer,
        );
        expect(order).toMatchObject({ age: 12, sphere: -2.5, notes: '网络中断时填写' });
      } finally {
        await context.close();
      }
    },
    SLOW,
  );

  it(
    'the custom dialog keeps every value through a timed-out connection, a server error and a refused save; an ADD left empty is sent as null',
    async () => {
      const { context, page } = await newPage(browser);
      const customer = `草稿乙${RUN}`;
      try {
        await signIn(page, 'store1');
        const dialog = await openCustomForm(page);
        await formItem(dialog, '客户姓名').locator('input').fill(customer);
        await formItem(dialog, '包含左眼').locator('.el-switch').click();
        await next(dialog);
        expect(await currentStep(dialog)).toBe('右眼参数');
        // Off the 0.25 grid: the server refuses it.
        await fillField(dialog, 'rightEyeSphere', '-2.33');
        await fillField(dialog, 'rightEyeAxis', '90');
        // Tabbing through the empty ADD leaves it empty.
        await fillField(dialog, 'rightEyeAdd', '');
        expect(await dialog.locator('input[data-field="rightEyeAdd"]').inputValue()).toBe('');
        await formItem(dialog, '通道').locator('input').fill('14');
        await next(dialog);
        await formItem(dialog, '备注').locator('textarea').fill('三次失败');

        // The toast of each failure, and how the failure is made.
        const failures: [RegExp, (page: Page) => Promise<unknown>][] = [
          [/^网络超时$/, (p) => p.route('**/api/v1/order/custom/add', (r) => r.abort('timedout'))],
          [
            /^(Service Unavailable|503)$/,
            (p) =>
              p.route('**/api/v1/order/custom/add', (r) =>
                r.request().method() === 'OPTIONS'
                  ? r.continue()
                  : r.fulfill({
                      status: 503,
                      contentType: 'text/plain',
                      headers: { 'Access-Control-Allow-Origin': '*' },
                      body: 'down for maintenance',
                    }),
              ),
          ],
          [/^右眼球镜\(SPH\)步长必须为0\.25$/, (p) => p.unroute('**/api/v1/order/custom/add')],
        ];
        for (const [message, fail] of failures) {
          await fail(page);
          await dialog.getByRole('button', { name: '提交订单' }).click();
          await page.locator('.el-message__content', { hasText: message }).first().waitFor();
          await expectToast(page, '保存失败，请检查数据');
          expect(await currentStep(dialog)).toBe('完成');
          expect(await formItem(dialog, '备注').locator('textarea').inputValue()).toBe('三次失败');
          const [kept] = await storedDrafts(page);
          expect(kept.values).toMatchObject({
            customerName: customer,
            hasLeftEye: false,
            rightEyeSphere: -2.33,
            rightEyeAxis: 90,
            rightEyeAdd: null,
            rightEyeChannel: '14',
            notes: '三次失败',
          });
          await page.unroute('**/api/v1/order/custom/add');
        }
        await dialog.getByRole('button', { name: '上一步' }).click();
        expect(await dialog.locator('input[data-field="rightEyeSphere"]').inputValue()).toBe(
          '-2.33',
        );
        await fillField(dialog, 'rightEyeSphere', '-2.25');
        await next(dialog);
        await dialog.getByRole('button', { name: '提交订单' }).click();
        await expectToast(page, '订单添加成功');
        expect(await storedDrafts(page)).toEqual([]);
        const [order] = await ordersOf<Record<string, unknown>>(
          await apiToken('store1'),
          'custom',
          customer,
        );
        expect(order).toMatchObject({
          rightEyeSphere: -2.25,
          rightEyeAxis: 90,
          rightEyeAdd: null,
          rightEyeCylinder: null,
          notes: '三次失败',
        });
      } finally {
        await context.close();
      }
    },
    SLOW,
  );

  it(
    'a session ended on the server while typing: signed in again, the same account is offered the draft and another account sees none',
    async () => {
      const { context, page } = await newPage(browser);
      const customer = `草稿丙${RUN}`;
      try {
        await signIn(page, 'store2');
        const token = (await sessionState(page)).token!;
        let dialog = await openCustomForm(page);
        await formItem(dialog, '客户姓名').locator('input').fill(customer);
        await next(dialog);
        // Signed out elsewhere while the store types on.
        await api(token, 'GET', 'system/logout');
        await fillField(dialog, 'rightEyeSphere', '-1.25');
        await fillField(dialog, 'rightEyeCylinder', '-0.5');
        await next(dialog);
        await fillField(dialog, 'leftEyeSphere', '-1');
        await next(dialog);
        await formItem(dialog, '备注').locator('textarea').fill('会话结束');
        await dialog.getByRole('button', { name: '提交订单' }).click();
        const alert = page.locator('.el-message-box', { hasText: '登录状态已过期，请重新登录' });
        await alert.getByRole('button', { name: '确定' }).click();
        await page.waitForURL((url) => url.pathname === '/login');

        await signIn(page, 'store2');
        dialog = await openCustomForm(page);
        await answerDraft(page, '恢复');
        expect(await formItem(dialog, '客户姓名').locator('input').inputValue()).toBe(customer);
        await next(dialog);
        expect(await dialog.locator('input[data-field="rightEyeSphere"]').inputValue()).toBe(
          '-1.25',
        );
        expect(await dialog.locator('input[data-field="rightEyeCylinder"]').inputValue()).toBe(
          '-0.50',
        );
        await next(dialog);
        expect(await dialog.locator('input[data-field="leftEyeSphere"]').inputValue()).toBe(
          '-1.00',
        );
        await next(dialog);
        expect(await formItem(dialog, '备注').locator('textarea').inputValue()).toBe('会话结束');
        await dialog.getByRole('button', { name: '取消' }).click();
        await dialog.waitFor({ state: 'hidden' });
        const store2 = (await sessionState(page)).userInfo!.id;

        // Another account on the same computer.
        await context.clearCookies();
        await signIn(page, 'store1');
        dialog = await openCustomForm(page);
        await page.waitForLoadState('networkidle');
        expect(await restoreQuestion(page).count()).toBe(0);
        expect(await formItem(dialog, '客户姓名').locator('input').inputValue()).toBe('');
        await dialog.getByRole('button', { name: '取消' }).click();
        await openMenu(page, '订制片订单');
        await closeReminder(page);
        expect(await draftCount(page)).toBeNull();
        await page.getByRole('button', { name: '草稿' }).click();
        await page.locator('.order-drafts-table').getByText('暂无草稿').waitFor();
        // store2's draft is still there for store2.
        expect((await storedDrafts(page)).map((d) => [d.account, d.patient])).toEqual([
          [store2, customer],
        ]);
      } finally {
        await context.close();
      }
    },
    // Two sign-ins and three openings of the form.
    2 * SLOW,
  );

  it(
    'a reload keeps the partner dialog’s typing; the list’s drafts resume it and discard it',
    async () => {
      const { context, page } = await newPage(browser);
      const customer = `草稿丁${RUN}`;
      try {
        await signIn(page, 'store1');
        let dialog = await openPartnerForm(page);
        await formItem(dialog, '客户姓名').locator('input').fill(customer);
        await formItem(dialog, '手机号').locator('input').fill('13912345678');
        await dialog.locator('.el-radio', { hasText: '女' }).click();
        const age = formItem(dialog, '年龄').locator('input');
        await age.fill('11');
        await age.press('Tab');
        await expect
          .poll(async () => (await storedDrafts(page))[0]?.values)
          .toMatchObject({ form: { customerName: customer, gender: '女', age: 11 } });
        await page.reload();

        await openMenu(page, '天瞳订单');
        await closeReminder(page);
        expect(await draftCount(page)).toBe('1');
        await page.getByRole('button', { name: '草稿' }).click();
        const list = page.locator('.order-drafts-table');
        const row = list.locator('.el-table__body tr');
        await expect.poll(() => row.count()).toBe(1);
        const cells = await row.locator('td').allInnerTexts();
        expect(cells.slice(0, 3)).toEqual([
          expect.stringMatching(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/),
          '朗安康天瞳订单（新订单）',
          customer,
        ]);
        await row.getByRole('button', { name: '继续填写' }).click();
        dialog = page.locator('.tiantong-order-dialog');
        await expect
          .poll(() => dialog.locator('.el-dialog__title').innerText())
          .toBe('新增朗安康天瞳订单');
        expect(await formItem(dialog, '客户姓名').locator('input').inputValue()).toBe(customer);
        expect(await formItem(dialog, '手机号').locator('input').inputValue()).toBe('13912345678');
        expect(await formItem(dialog, '年龄').locator('input').inputValue()).toBe('11');
        expect(await formItem(dialog, '性别').locator('.el-radio.is-checked').innerText()).toBe(
          '女',
        );
        expect(await formItem(dialog, '订单号').locator('input').inputValue()).not.toBe('');
        // Chosen in the list, it is restored without asking.
        expect(await restoreQuestion(page).count()).toBe(0);

        await dialog.getByRole('button', { name: '取消' }).click();
        await dialog.waitFor({ state: 'hidden' });
        expect(await draftCount(page)).toBe('1');
        await page.getByRole('button', { name: '草稿' }).click();
        await row.getByRole('button', { name: '丢弃' }).click();
        const confirm = page.locator('.el-message-box', { hasText: '确定丢弃该草稿吗' });
        await confirm.getByRole('button', { name: '确定' }).click();
        await expectToast(page, '草稿已丢弃');
        await list.getByText('暂无草稿').waitFor();
        // The badge leaves with a transition.
        await expect.poll(() => draftCount(page)).toBeNull();
        expect(await storedDrafts(page)).toEqual([]);
      } finally {
        await context.close();
      }
    },
    SLOW,
  );

  it(
    'a draft is kept for 30 days and removed at the first start after that',
    async () => {
      const { context, page } = await newPage(browser);
      try {
        const start = Date.now();
        await page.clock.setFixedTime(start);
        await signIn(page, 'store1');
        const dialog = await openAfdForm(page);
        await formItem(dialog, '姓名').locator('input').fill(`草稿戊${RUN}`);
        await dialog.getByRole('button', { name: '取 消' }).click();
        await dialog.waitFor({ state: 'hidden' });
        expect((await storedDrafts(page)).map((d) => d.savedAt)).toEqual([start]);

        await page.clock.setFixedTime(start + 30 * DAY - 60_000);
        await page.reload();
        await openMenu(page, 'OK镜订单');
        await closeReminder(page);
        expect(await draftCount(page)).toBe('1');

        await page.clock.setFixedTime(start + 30 * DAY + 60_000);
        await page.reload();
        await openMenu(page, 'OK镜订单');
        await closeReminder(page);
        expect(await draftCount(page)).toBeNull();
        expect(await storedDrafts(page)).toEqual([]);
      } finally {
        await context.close();
      }
    },
    SLOW,
  );

  it(
    'one account on two PCs edits one order: the second save is refused and keeps its values and its draft, which warns of the first edit when restored',
    async () => {
      const token = await apiToken('store1');
      const customer = `两台${RUN}`;
      const { orderId } = await api<{ orderId: string }>(token, 'GET', 'order/custom/preadd');
      await api(token, 'POST', 'order/custom/add', {
        orderId,
        productName: '视清晰-非球面',
        productSeries: '1.60 MR-8',
        refractiveIndex: 1.594,
        customerName: customer,
        phone: '13912345678',
        shippingAddress: '宁波市鄞州区天童路2号',
        contactPerson: '李老师',
        deptId: 0,
        notes: '原备注',
        orderStatus: 'pending',
        exported: false,
        hasRightEye: true,
        hasLeftEye: false,
        rightEyeSphere: -1,
        rightEyeAxis: 90,
      });
      const first = await newPage(browser);
      const second = await newPage(browser);
      const openEdit = async (page: Page) => {
        await openMenu(page, '订制片订单');
        await closeReminder(page);
        await page.getByPlaceholder('请输入客户姓名').fill(customer);
        await page.getByRole('button', { name: '查询' }).click();
        await closeReminder(page);
        const row = page.locator('.el-table__body tr.el-table__row', { hasText: orderId });
        await row.getByRole('button', { name: '修改' }).click();
        const dialog = page.locator('.custom-order-dialog');
        await expect
          .poll(() => dialog.locator('.el-dialog__title').innerText())
          .toBe('编辑订制片订单');
        return dialog;
      };
      const saveWithNote = async (dialog: Locator, note: string) => {
        await next(dialog);
        await next(dialog);
        await formItem(dialog, '备注').locator('textarea').fill(note);
        await dialog.getByRole('button', { name: '保存修改' }).click();
      };
      try {
        await signIn(first.page, 'store1');
        await signIn(second.page, 'store1');
        const firstDialog = await openEdit(first.page);
        const secondDialog = await openEdit(second.page);

        await saveWithNote(firstDialog, '第一台改');
        await expectToast(first.page, '订单修改成功');

        await formItem(secondDialog, '联系人').locator('input').fill('第二台联系人');
        await saveWithNote(secondDialog, '第二台改');
        await expectToast(second.page, '订单已被他人修改，请刷新后重试');
        // No word of faulty data beside it; the dialog stays on its last step with the values.
        expect(await second.page.locator('.el-message__content').allInnerTexts()).not.toContain(
          '保存失败，请检查数据',
        );
        expect(await currentStep(secondDialog)).toBe('完成');
        expect(await formItem(secondDialog, '备注').locator('textarea').inputValue()).toBe(
          '第二台改',
        );
        await expect
          .poll(async () => (await storedDrafts(second.page))[0]?.values)
          .toMatchObject({ notes: '第二台改', contactPerson: '第二台联系人' });
        const [stored] = await ordersOf<Record<string, unknown>>(token, 'custom', customer);
        expect(stored).toMatchObject({ notes: '第一台改', contactPerson: '李老师', revision: 1 });

        // Closed and opened again from the list as it is now: the draft comes with a warning
        // naming the field the first PC changed, and restored it saves over that edit.
        await secondDialog.locator('.el-dialog__headerbtn').click();
        await secondDialog.waitFor({ state: 'hidden' });
        const again = await openEdit(second.page);
        const box = second.page.locator('.el-message-box', { hasText: '订单在草稿之后已被修改' });
        await box.waitFor();
        expect(await box.innerText()).toContain('（备注）');
        await box.getByRole('button', { name: '恢复' }).click();
        expect(await formItem(again, '联系人').locator('input').inputValue()).toBe('第二台联系人');
        await next(again);
        await next(again);
        expect(await formItem(again, '备注').locator('textarea').inputValue()).toBe('第二台改');
        await again.getByRole('button', { name: '保存修改' }).click();
        await expectToast(second.page, '订单修改成功');
        const [saved] = await ordersOf<Record<string, unknown>>(token, 'custom', customer);
        expect(saved).toMatchObject({
          notes: '第二台改',
          contactPerson: '第二台联系人',
          revision: 2,
        });
        expect(await storedDrafts(second.page)).toEqual([]);
      } finally {
        await first.context.close();
        await second.context.close();
      }
    },
    SLOW,
  );
});
