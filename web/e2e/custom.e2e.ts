// The custom lens order round trip in the browser: a store orders one eye from the catalogue,
// a reviewer rejects it, the store corrects and resubmits it, the reviewer confirms it and
// exports the search over a date range; the workbook is then opened by a real spreadsheet
// program.
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { apiToken } from './harness';
import {
  choose,
  closeReminder,
  confirmBox,
  convertWorkbook,
  currentStep,
  expectToast,
  fillField,
  formItem,
  openMenu,
  openOrderList,
  ordersOf as ordersOfKind,
  rows,
  SLOW,
  useRoundTrip,
  workbookCells,
} from './orderPages';

const CUSTOMER = `吴定制${Date.now() % 100000}`;

type Order = Record<string, unknown> & { id: number; orderId: string };

const ordersOf = (token: string) => ordersOfKind<Order>(token, 'custom', CUSTOMER);
const openList = (page: Page, pendingRows = true) =>
  openOrderList(page, '订制片订单', CUSTOMER, pendingRows);

const stepTitles = (dialog: Locator) => dialog.locator('.el-step__title').allInnerTexts();

/** "YYYY-MM-DD HH:mm:ss" of a local time, as the range picker writes it. */
function pickerText(d: Date): string {
  const p = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())} ${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
}

const trip = useRoundTrip('custom');

describe('custom lens orders', () => {
  let order: Order;
  const workbook = () => join(trip.workDir, 'custom.xlsx');

  it(
    'a store orders the left eye of "视清晰-非球面" from the catalogue',
    async () => {
      await openMenu(trip.store, '订制片下单');
      await trip.store.getByRole('tab', { name: '视清晰系列' }).click();
      await trip.store.getByRole('button', { name: '视清晰-非球面' }).click();
      const dialog = trip.store.locator('.custom-order-dialog');
      await expect
        .poll(() => dialog.locator('.el-dialog__title').innerText())
        .toBe('添加订制片订单');
      // The first series and its index are preselected; the store's proposals are filled in.
      expect(await formItem(dialog, '折射率').locator('input').inputValue()).toBe('1.55');
      expect(await formItem(dialog, '联系电话').locator('input').inputValue()).toMatch(/^1\d{10}$/);

      await choose(dialog, '产品系列', /^1\.60 MR-8$/);
      await expect
        .poll(() => formItem(dialog, '折射率').locator('input').inputValue())
        .toBe('1.594');

      await formItem(dialog, '客户姓名').locator('input').fill(CUSTOMER);
      await formItem(dialog, '包含右眼').locator('.el-switch').click();
      await formItem(dialog, '包含左眼').locator('.el-switch').click();
      await dialog.getByRole('button', { name: '下一步' }).click();
      await expectToast(trip.store, '请至少选择左眼或右眼');
      await formItem(dialog, '包含左眼').locator('.el-switch').click();
      expect(await stepTitles(dialog)).toEqual(['基本信息', '左眼参数', '完成']);
      await dialog.getByRole('button', { name: '下一步' }).click();
      expect(await currentStep(dialog)).toBe('左眼参数');

      await fillField(dialog, 'leftEyeSphere', '-2.5');
      await fillField(dialog, 'leftEyeCylinder', 'abc');
      await fillField(dialog, 'leftEyeAxis', '90');
      await fillField(dialog, 'leftEyePd', '31.5');
      expect(await dialog.locator('input[data-field="leftEyeSphere"]').inputValue()).toBe('-2.50');
      // The first press of plus on an unset ADD gives the minimum.
      await formItem(dialog, 'ADD值').getByRole('button', { name: '增加' }).click();
      await formItem(dialog, '通道').locator('input').fill('14');
      await dialog.getByRole('button', { name: '下一步' }).click();
      expect(await currentStep(dialog)).toBe('完成');
      await formItem(dialog, '备注').locator('textarea').fill('首单');
      await dialog.getByRole('button', { name: '提交订单' }).click();
      await expectToast(trip.store, '订单添加成功');
      await dialog.waitFor({ state: 'hidden' });

      [order] = await ordersOf(await apiToken('store1'));
      expect(order).toMatchObject({
        productName: '视清晰-非球面',
        productSeries: '1.60 MR-8',
        refractiveIndex: 1.594,
        hasRightEye: 0,
        hasLeftEye: 1,
        leftEyeSphere: -2.5,
        leftEyeCylinder: 0,
        leftEyeAxis: 90,
        leftEyePd: 31.5,
        leftEyeAdd: 0.5,
        leftEyeChannel: '14',
        rightEyeSphere: null,
        orderStatus: 'pending',
        notes: '首单',
      });
    },
    SLOW,
  );

  it(
    'a reviewer sees it with the reminder and rejects it',
    async () => {
      const reminder = await openList(trip.reviewer);
      expect(reminder).toContain('有待确认订单: 1 个');
      expect(reminder).not.toContain('需重提订单');
      await expect.poll(() => rows(trip.reviewer).count()).toBe(1);
      expect(await rows(trip.reviewer).innerText()).toContain('待确认');

      await rows(trip.reviewer).getByRole('button', { name: '驳回' }).click();
      const prompt = trip.reviewer.locator('.el-message-box', { hasText: '请输入驳回原因' });
      await prompt.waitFor();
      expect(await prompt.innerText()).toContain(`驳回订单 ${order.orderId}`);
      await prompt.locator('textarea').fill('驳'.repeat(201));
      await prompt.getByRole('button', { name: '确定驳回' }).click();
      await prompt.getByText('驳回原因不能超过200个字符').waitFor();
      await prompt.locator('textarea').fill('轴向请复核');
      await prompt.getByRole('button', { name: '确定驳回' }).click();
      await expectToast(trip.reviewer, `订单 ${order.orderId} 已驳回`);
      await trip.reviewer
        .locator('.order-alert-messagebox', { hasText: '待处理订单提醒' })
        .waitFor();
      expect(await closeReminder(trip.reviewer)).toContain('需重提订单: 1 个');
      expect(await rows(trip.reviewer).innerText()).toContain('已驳回');
    },
    SLOW,
  );

  it(
    'the store corrects and resubmits it',
    async () => {
      await openList(trip.store);
      await rows(trip.store).getByRole('button', { name: '修改' }).click();
      const dialog = trip.store.locator('.custom-order-dialog');
      await expect
        .poll(() => dialog.locator('.el-dialog__title').innerText())
        .toBe('编辑订制片订单');
      expect(await stepTitles(dialog)).toEqual(['基本信息', '左眼参数', '完成']);
      await dialog.getByRole('button', { name: '下一步' }).click();
      await fillField(dialog, 'leftEyeAxis', '85');
      await dialog.getByRole('button', { name: '下一步' }).click();
      await dialog.getByRole('button', { name: '保存修改' }).click();
      await expectToast(trip.store, '订单修改成功');
      await closeReminder(trip.store);

      await rows(trip.store).getByRole('button', { name: '重提' }).click();
      await confirmBox(trip.store, `确定要重新提交订单 ${order.orderId} 吗?`);
      await expectToast(trip.store, `订单 ${order.orderId} 已重新提交`);
      await closeReminder(trip.store);

      const [after] = await ordersOf(await apiToken('store1'));
      expect(after).toMatchObject({
        orderStatus: 'pending',
        leftEyeAxis: 85,
        leftEyeSphere: -2.5,
        notes: '首单',
        createTime: order.createTime,
        productSeries: '1.60 MR-8',
      });
    },
    SLOW,
  );

  it(
    'the reviewer confirms it and exports the search over a date range',
    async () => {
      await openList(trip.reviewer);
      await rows(trip.reviewer).getByRole('button', { name: '确认' }).click();
      await confirmBox(trip.reviewer, `确定要确认订单 ${order.orderId} 吗?`);
      await expectToast(trip.reviewer, `订单 ${order.orderId} 已确认`);

      const start = new Date(Date.now() - 24 * 3600 * 1000);
      const end = new Date(Date.now() + 24 * 3600 * 1000);
      await trip.reviewer.getByPlaceholder('开始日期时间').fill(pickerText(start));
      await trip.reviewer.getByPlaceholder('结束日期时间').fill(pickerText(end));
      await trip.reviewer.getByPlaceholder('结束日期时间').press('Enter');
      await trip.reviewer.keyboard.press('Escape');

      const download = trip.reviewer.waitForEvent('download');
      await trip.reviewer.getByRole('button', { name: '导出全部搜索出的已确认订单Excel' }).click();
      const file = await download;
      const today = new Date().toISOString().slice(0, 10);
      expect(file.suggestedFilename()).toBe(`联营下单_${today}.xlsx`);
      await expectToast(trip.reviewer, '成功导出1条已确认订单');
      await expect.poll(() => rows(trip.reviewer).innerText()).toContain('已导出');
      expect((await ordersOf(await apiToken('reviewer')))[0].exported).toBe(1);
      await file.saveAs(workbook());
    },
    SLOW,
  );

  it(
    'the workbook opens in a spreadsheet program with its merges, signs and R/L rows',
    async () => {
      const cells = workbookCells(workbook(), trip.workDir);
      expect(cells).toHaveLength(3);
      expect(cells[0]).toHaveLength(18);
      expect(cells[0].slice(0, 8)).toEqual([
        '日期',
        '序号',
        '品名',
        '系列',
        '加盟店',
        '地址',
        '手机',
        '眼别',
      ]);
      const date = String(order.createTime).split(' ')[0];
      // The right eye was not ordered: its row carries the order but no values.
      expect(cells[1].slice(0, 4)).toEqual([date, '1', '视清晰-非球面', '1.60 MR-8']);
      expect(cells[1].slice(7, 10)).toEqual(['R', '', '']);
      expect(cells[1][17]).toBe('首单');
      // The left row: no date, merged order cells empty, signed values.
      expect(cells[2].slice(0, 3)).toEqual(['', '', '']);
      expect(cells[2].slice(7, 15)).toEqual([
        'L',
        '-2.50',
        '+0.00',
        '85',
        '31.5',
        '',
        '+0.50',
        '14',
      ]);

      // Saved again by the spreadsheet program, the merges B–G over the two rows remain.
      const again = join(trip.workDir, 'again');
      mkdirSync(again);
      const saved = convertWorkbook(workbook(), 'xlsx:Calc MS Excel 2007 XML', again, trip.workDir);
      const zip = await JSZip.loadAsync(readFileSync(saved));
      const xml = await zip.file('xl/worksheets/sheet1.xml')!.async('string');
      const merges = [...xml.matchAll(/<mergeCell ref="([A-Z]+\d+:[A-Z]+\d+)"/g)].map((m) => m[1]);
      expect(merges.sort()).toEqual(['B2:B3', 'C2:C3', 'D2:D3', 'E2:E3', 'F2:F3', 'G2:G3']);
    },
    SLOW,
  );
});
