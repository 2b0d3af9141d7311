// The OK-lens order round trip in the browser: a store orders an AFD lens through the chooser,
// a reviewer rejects it, the store corrects and resubmits it, the reviewer confirms it and
// exports the page; the workbook is then opened by a real spreadsheet program.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { apiToken, launchBrowser, newPage, signIn } from './harness';
import {
  api,
  closeReminder,
  confirmBox,
  currentStep,
  expectToast,
  formItem,
  openMenu,
  openOrderList,
  ordersOf as ordersOfKind,
  rowOf,
  rows,
  workbookCells,
} from './orderPages';

const CUSTOMER = `周测试${Date.now() % 100000}`;
// Each step drives several pages on a machine shared with builds; allow it time.
const SLOW = 180_000;

let browser: Browser;
let workDir: string;

beforeAll(async () => {
  browser = await launchBrowser();
  workDir = mkdtempSync(join(tmpdir(), 'lanxi-okglass-e2e-'));
});
afterAll(async () => {
  await browser?.close();
  rmSync(workDir, { recursive: true, force: true });
});

interface Order {
  id: number;
  orderId: string;
  eyeSide: string;
  lensType: string;
  orderStatus: string;
  exported: number;
  notes: string;
}

async function ordersOf(token: string): Promise<Order[]> {
  return ordersOfKind<Order>(token, 'okglass', CUSTOMER);
}

const openList = (page: Page, pendingRows = true) =>
  openOrderList(page, 'OK镜订单', CUSTOMER, pendingRows);

async function fillNumber(dialog: Locator, field: string, value: string) {
  const input = dialog.locator(`[data-field="${field}"] input`);
  await input.fill(value);
  await input.press('Tab');
}

async function choose(dialog: Locator, label: string, option: string) {
  await formItem(dialog, label).locator('.el-select__wrapper').click();
  await dialog
    .page()
    .locator('.el-select-dropdown__item', { hasText: option })
    .filter({ visible: true })
    .click();
}

describe('OK-lens orders', () => {
  let store: Page;
  let reviewer: Page;
  let leftOrder: Order;
  let rightOrderId = '';
  const workbook = () => join(workDir, 'orders.xlsx');

  beforeAll(async () => {
    ({ page: store } = await newPage(browser));
    ({ page: reviewer } = await newPage(browser));
    await signIn(store, 'store1');
    await signIn(reviewer, 'reviewer');
  });

  it(
    'a store adds an AFD order through the chooser and all five steps',
    async () => {
      await openMenu(store, 'OK镜下单');
      await store.locator('.product-tile[data-design="afd"]').click();
      const dialog = store.locator('.okglass-order-dialog');
      await expect.poll(() => dialog.locator('.el-dialog__title').innerText()).toBe('添加AFD订单');

      await formItem(dialog, '姓名').locator('input').fill(CUSTOMER);
      await fillNumber(dialog, 'age', '12');
      await formItem(dialog, '收件地址').locator('input').fill('杭州市西湖区文三路1号');
      await formItem(dialog, '联系电话').locator('input').fill('13812345678');
      await formItem(dialog, '联系人').locator('input').fill('王老师');
      await dialog.getByRole('button', { name: '下一步' }).click();
      expect(await currentStep(dialog)).toBe('处方参数');

      // The eye is demanded on leaving the prescription step.
      await fillNumber(dialog, 'sphere', '-2.5');
      await fillNumber(dialog, 'axis', '90');
      await dialog.getByRole('button', { name: '下一步' }).click();
      await expectToast(store, '请填写完整必填信息');
      await dialog.getByRole('button', { name: '上一步' }).click();
      await choose(dialog, '眼别', '左眼');
      await dialog.getByRole('button', { name: '下一步' }).click();
      await dialog.getByRole('button', { name: '下一步' }).click();
      expect(await currentStep(dialog)).toBe('订镜参数');

      await fillNumber(dialog, 'fk3Mm', '43.1');
      await fillNumber(dialog, 'reduction', '-4');
      await fillNumber(dialog, 'overcorrection', '-0.5');
      await fillNumber(dialog, 'positioningArc', '42.25');
      await fillNumber(dialog, 'orderDiameter', '10.6');
      await fillNumber(dialog, 'toricAmount', '1.25');
      await dialog.getByRole('button', { name: '下一步' }).click();
      expect(await currentStep(dialog)).toBe('定制调整');

      // Step 3 advances even though the AFD level (a later field) is still missing.
      await fillNumber(dialog, 'ozd', '6.2');
      await dialog.getByRole('button', { name: '下一步' }).click();
      expect(await currentStep(dialog)).toBe('其他信息');
      await expect
        .poll(() => formItem(dialog, 'AFD').locator('.el-form-item__error').innerText())
        .toBe('请选择AFD档位');
      // The open list (and its arrow) leaves the field's message readable.
      const afd = formItem(dialog, 'AFD');
      await afd.locator('.el-select__wrapper').click();
      const list = store.locator('.el-select__popper').filter({ visible: true });
      const message = (await afd.locator('.el-form-item__error').boundingBox())!;
      for (const part of [list, list.locator('.el-popper__arrow')]) {
        const box = (await part.boundingBox())!;
        expect(box.y).toBeGreaterThanOrEqual(message.y + message.height);
      }
      await list.locator('.el-select-dropdown__item', { hasText: '3档' }).click();
      await formItem(dialog, '备注').locator('textarea').fill('首次验配');
      await dialog.getByRole('button', { name: '提交订单' }).click();
      await expectToast(store, '订单添加成功');
      await dialog.waitFor({ state: 'hidden' });

      const [order] = await ordersOf(await apiToken('store1'));
      expect(order).toMatchObject({
        eyeSide: 'L',
        lensType: 'AFD环曲片',
        orderStatus: 'pending',
        notes: '首次验配',
      });
      expect(order.orderId.endsWith('1')).toBe(true);
      leftOrder = order;
    },
    SLOW,
  );

  it(
    'a reviewer sees it beside the right eye with the reminder, and rejects it',
    async () => {
      // The customer's other eye, ordered later, through the service.
      const token = await apiToken('store1');
      const preadd = await api<{ orderId: string }>(token, 'GET', 'order/okglass/preadd');
      await api(token, 'POST', 'order/okglass/add', {
        orderType: 'afd',
        orderId: `${preadd.orderId}0`,
        orderStatus: 'pending',
        rejectReason: '',
        customerName: CUSTOMER,
        age: 12,
        phone: '13812345678',
        shippingAddress: '杭州市西湖区文三路1号',
        contactPerson: '王老师',
        eyeSide: 'R',
        fk3Mm: 43,
        reduction: -2,
        positioningArc: 42.5,
        orderDiameter: 10.6,
        afdInfo: '2档',
        lensType: 'AFD片',
      });

      const reminder = await openList(reviewer);
      expect(reminder).toContain('有待确认订单: 2 个');
      expect(reminder).not.toContain('需重提订单');
      // Right eye first, although the left-eye order is the older one.
      await expect.poll(() => rows(reviewer).count()).toBe(2);
      expect(await rows(reviewer).nth(0).innerText()).toContain('右眼');
      expect(await rows(reviewer).nth(1).innerText()).toContain(leftOrder.orderId);

      await rowOf(reviewer, leftOrder.orderId).getByRole('button', { name: '驳回' }).click();
      const prompt = reviewer.locator('.el-message-box', { hasText: '请输入驳回原因' });
      await prompt.waitFor();
      expect(await prompt.innerText()).toContain(`驳回订单 ${leftOrder.orderId}`);
      await prompt.locator('textarea').fill('   ');
      await prompt.getByRole('button', { name: '确定驳回' }).click();
      await prompt.getByText('驳回原因不能为空').waitFor();
      await prompt.locator('textarea').fill('定位弧偏小，请复查角膜地形');
      await prompt.getByRole('button', { name: '确定驳回' }).click();
      await expectToast(reviewer, `订单 ${leftOrder.orderId} 已驳回`);
      const after = await closeReminder(reviewer);
      expect(after).toContain('有待确认订单: 1 个');
      expect(after).toContain('需重提订单: 1 个');
      // Rejected rows rank first; the customer's right eye still leads the group.
      expect(await rows(reviewer).nth(1).innerText()).toContain('驳回修改');
    },
    SLOW,
  );

  it(
    'the store corrects and resubmits the rejected order',
    async () => {
      await openList(store);
      const row = rowOf(store, leftOrder.orderId);
      expect(await row.innerText()).toContain('驳回修改');
      await row.getByRole('button', { name: '修改' }).click();
      const dialog = store.locator('.okglass-order-dialog');
      await expect
        .poll(() => dialog.locator('.el-dialog__title').innerText())
        .toBe(`修改AFD订单 - 订单号：${leftOrder.orderId}`);
      await dialog.getByRole('button', { name: '下一步' }).click();
      await dialog.getByRole('button', { name: '下一步' }).click();
      await fillNumber(dialog, 'positioningArc', '42.5');
      for (let i = 0; i < 2; i++) await dialog.getByRole('button', { name: '下一步' }).click();
      await formItem(dialog, '备注').locator('textarea').fill('已复查');
      await dialog.getByRole('button', { name: '保存修改' }).click();
      await expectToast(store, '订单修改成功');
      await closeReminder(store);

      await rowOf(store, leftOrder.orderId).getByRole('button', { name: '重提' }).click();
      await confirmBox(store, `确定要重新提交订单 ${leftOrder.orderId} 吗?`);
      await expectToast(store, `订单 ${leftOrder.orderId} 已重新提交`);
      await closeReminder(store);

      const [right, left] = await ordersOf(await apiToken('store1')).then((list) =>
        [...list].sort((a, b) => (a.eyeSide === 'R' ? -1 : b.eyeSide === 'R' ? 1 : 0)),
      );
      expect(left).toMatchObject({
        orderStatus: 'pending',
        notes: '已复查',
        orderId: leftOrder.orderId,
      });
      expect(right.eyeSide).toBe('R');
    },
    SLOW,
  );

  it(
    'the reviewer confirms; the page export downloads the workbook and marks the rows',
    async () => {
      await openList(reviewer);
      await rowOf(reviewer, leftOrder.orderId).getByRole('button', { name: '确认' }).click();
      await confirmBox(reviewer, `确定要确认订单 ${leftOrder.orderId} 吗?`);
      await expectToast(reviewer, `订单 ${leftOrder.orderId} 已确认`);
      await closeReminder(reviewer);

      // Confirm the other eye through the service, then show both as the reviewer sees them.
      const token = await apiToken('reviewer');
      const right = (await ordersOf(token)).find((o) => o.eyeSide === 'R')!;
      await api(token, 'PUT', 'order/okglass/setStatus', { id: right.id, status: 'confirmed' });
      await reviewer.getByRole('button', { name: '查询' }).click();
      await expect.poll(() => rows(reviewer).filter({ hasText: '已确认' }).count()).toBe(2);
      expect(await rows(reviewer).filter({ hasText: '未导出' }).count()).toBe(2);

      const download = reviewer.waitForEvent('download');
      await reviewer.getByRole('button', { name: '导出当前页面已确认订单Excel' }).click();
      const file = await download;
      const today = new Date().toISOString().slice(0, 10);
      expect(file.suggestedFilename()).toBe(`订单数据_${today}.xlsx`);
      await expectToast(reviewer, '成功导出2条已确认订单');
      await expect.poll(() => rows(reviewer).filter({ hasText: '已导出' }).count()).toBe(2);
      expect((await ordersOf(token)).map((o) => o.exported)).toEqual([1, 1]);
      await file.saveAs(workbook());
      rightOrderId = right.orderId;
    },
    SLOW,
  );

  it(
    'the downloaded workbook opens in a spreadsheet program',
    async () => {
      // LibreOffice reads the workbook and writes its cells as UTF-8 CSV.
      const cells = workbookCells(workbook(), workDir);
      expect(cells).toHaveLength(3);
      expect(cells[0]).toHaveLength(35);
      expect(cells[0].slice(0, 6)).toEqual([
        '订单号',
        '收件地址',
        '联系人',
        '联系电话',
        '订单时间',
        '订单类型',
      ]);
      // Right eye first; design name, eye, lens type and notes as stored.
      expect([cells[1][0], cells[1][5], cells[1][9]]).toEqual([rightOrderId, 'AFD', 'R']);
      expect([cells[2][0], cells[2][5], cells[2][9], cells[2][33], cells[2][34]]).toEqual([
        leftOrder.orderId,
        'AFD',
        'L',
        'AFD环曲片',
        '已复查',
      ]);
      expect(cells[2][17]).toBe('-4');
      expect(cells[2][20]).toBe('-0.5');
    },
    SLOW,
  );

  it(
    'a store account sees no export controls',
    async () => {
      await openList(store, false);
      await expect.poll(() => rows(store).count()).toBe(2);
      expect(await store.getByRole('button', { name: '导出当前页面已确认订单Excel' }).count()).toBe(
        0,
      );
      expect(
        await store.getByRole('button', { name: '导出全部搜索出的已确认订单Excel' }).count(),
      ).toBe(0);
      expect(await store.locator('.el-table__header', { hasText: '导出状态' }).count()).toBe(0);
      expect(await store.locator('.el-form-item__label', { hasText: '导出状态' }).count()).toBe(0);
      expect(await store.locator('.el-table__header', { hasText: '加盟公司' }).count()).toBe(1);
    },
    SLOW,
  );
});
