// The partner (天瞳) order round trip in the browser: a store orders both eyes through a partner
// tile of the chooser, a reviewer confirms orders of two fitting institutions and exports the
// page as one zip of two workbooks, then exports one institution as a single workbook; every
// workbook is then read by a real spreadsheet program.
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import JSZip from 'jszip';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { apiToken, launchBrowser, newPage, signIn } from './harness';
import {
  api,
  chooseIn,
  closeReminder,
  confirmBox,
  currentStep,
  expectToast,
  formItem,
  openMenu,
  rowOf,
  rows,
  workbookCells,
} from './orderPages';

const stamp = String(Date.now()).slice(-8);
// The two orders of the zip share one phone number, the single-workbook order has another,
// so a phone search shows exactly the orders of one export.
const ZIP_PHONE = `139${stamp}`;
const SINGLE_PHONE = `138${stamp}`;
const STORE1 = '杭州西湖加盟店';
const STORE2 = '宁波海曙加盟店';
const SLOW = 180_000;

let browser: Browser;
let workDir: string;

beforeAll(async () => {
  browser = await launchBrowser();
  workDir = mkdtempSync(join(tmpdir(), 'lanxi-tiantong-e2e-'));
});
afterAll(async () => {
  await browser?.close();
  rmSync(workDir, { recursive: true, force: true });
});

interface PartnerOrder {
  id: number;
  orderId: string;
  customerName: string;
  fittingInstitution: string;
  orderStatus: string;
  exported: number;
  [key: string]: unknown;
}

async function ordersByPhone(token: string, phone: string): Promise<PartnerOrder[]> {
  const query = new URLSearchParams({ pageNum: '1', pageSize: '10', phone });
  const data = await api<{ orderList?: PartnerOrder[] }>(
    token,
    'GET',
    `order/tiantong/list?${query}`,
  );
  return data.orderList ?? [];
}

/** A normal-series order of one eye, placed through the service as `account`. */
async function placeOrder(account: 'store1' | 'store2', customerName: string, phone: string) {
  const token = await apiToken(account);
  const { orderId } = await api<{ orderId: string }>(token, 'GET', 'order/tiantong/preadd');
  await api(token, 'POST', 'order/tiantong/add', {
    orderId,
    customerName,
    phone,
    gender: '男',
    age: 9,
    directFitting: '否',
    carePackage: '否',
    notes: '',
    hasRightEye: 1,
    hasLeftEye: 0,
    rightEyeLensType: '普通常规片',
    rightEyeAc: '43.00',
    rightEyeReduction: '-1.50',
    rightEyeDiameter: '10.4',
    rightEyeOzd: '6.0',
  });
  return orderId;
}

/** Opens the partner list and searches one phone number with Enter. */
async function searchPhone(page: Page, phone: string, pendingRows: boolean) {
  await openMenu(page, '天瞳订单');
  await closeReminder(page);
  const field = page.getByPlaceholder('完整手机号或后4位');
  await field.fill(phone);
  await field.press('Enter');
  if (pendingRows) await closeReminder(page);
}

async function fillEye(dialog: Locator, values: Record<string, string>) {
  for (const [field, value] of Object.entries(values)) {
    await chooseIn(dialog.locator(`[data-field="${field}"]`), value);
  }
}

async function exportPage(page: Page): Promise<{ name: string; path: string }> {
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: '导出当前页面已确认订单Excel' }).click();
  const file = await download;
  const path = join(workDir, file.suggestedFilename());
  await file.saveAs(path);
  await expectToast(page, '导出成功');
  return { name: file.suggestedFilename(), path };
}

const today = () => new Date().toISOString().slice(0, 10);

describe('partner orders', () => {
  let store: Page;
  let reviewer: Page;
  let added: PartnerOrder;
  let zipName = '';
  let singleName = '';
  let otherOrderId = '';

  beforeAll(async () => {
    ({ page: store } = await newPage(browser));
    ({ page: reviewer } = await newPage(browser));
    await signIn(store, 'store1');
    await signIn(reviewer, 'reviewer');
  });

  it(
    'a store orders both eyes through a partner tile; the order is listed',
    async () => {
      await openMenu(store, 'OK镜下单');
      await store.locator('.partner-tile[data-lens-type="优化环曲片"]').click();
      const dialog = store.locator('.tiantong-order-dialog');
      await expect
        .poll(() => dialog.locator('.el-dialog__title').innerText())
        .toBe('新增朗安康天瞳订单');
      expect(await formItem(dialog, '验配机构').locator('input').inputValue()).toBe(STORE1);

      await formItem(dialog, '客户姓名').locator('input').fill('林天瞳');
      await formItem(dialog, '手机号').locator('input').fill(ZIP_PHONE);
      await dialog.locator('.el-radio', { hasText: '女' }).click();
      const age = formItem(dialog, '年龄').locator('input');
      await age.fill('11');
      await age.press('Tab');
      await dialog.getByRole('button', { name: '下一步：右眼参数' }).click();
      expect(await currentStep(dialog)).toBe('右眼 OD 参数');

      // The optimized series needs its optical zone: the step refuses to advance without it.
      await fillEye(dialog, { ac: '42.25', reduction: '-2.50', diameter: '10.6', toric: '1.25' });
      await dialog.getByRole('button', { name: '下一步：左眼参数' }).click();
      await expectToast(store, '右眼「光学区直径」不能为空（优化系列必填，范围 5.2~7.0）');
      await fillEye(dialog, { ozd: '5.8', rcr: '+1档' });
      await dialog.getByRole('button', { name: '下一步：左眼参数' }).click();
      expect(await currentStep(dialog)).toBe('左眼 OS 参数');

      await fillEye(dialog, {
        ac: '42.00',
        reduction: 'B0.50',
        diameter: '10.6',
        toric: '1.00',
        ozd: '6.0',
      });
      await dialog.getByRole('button', { name: '提交订单' }).click();
      await expectToast(store, '订单提交成功');
      await dialog.waitFor({ state: 'hidden' });

      const [order] = await ordersByPhone(await apiToken('store1'), ZIP_PHONE);
      expect(order).toMatchObject({
        customerName: '林天瞳',
        gender: '女',
        age: 11,
        fittingInstitution: STORE1,
        orderStatus: 'pending',
        hasRightEye: 1,
        hasLeftEye: 1,
        rightEyeLensType: '优化环曲片',
        rightEyeAc: '42.25',
        rightEyeOzd: '5.8',
        rightEyeJessen: '0.75',
        rightEyePcw: '0.4mm',
        rightEyeCt: '0.24',
        rightEyeRcr: '+1档',
        leftEyeReduction: 'B0.50',
        leftEyeToric: '1.00',
      });
      added = order;

      await searchPhone(store, ZIP_PHONE, true);
      await expect.poll(() => rows(store).count()).toBe(1);
      const row = await rows(store).first().innerText();
      for (const text of [added.orderId, '林天瞳', '优化环曲片', '双眼', STORE1, '待确认']) {
        expect(row).toContain(text);
      }
    },
    SLOW,
  );

  it(
    'a reviewer confirms orders of two institutions and exports the page as one zip',
    async () => {
      otherOrderId = await placeOrder('store2', '袁天瞳', ZIP_PHONE);
      await searchPhone(reviewer, ZIP_PHONE, true);
      await expect.poll(() => rows(reviewer).count()).toBe(2);

      for (const [orderId, pendingLeft] of [
        [added.orderId, true],
        [otherOrderId, false],
      ] as const) {
        await rowOf(reviewer, orderId).getByRole('button', { name: '确认' }).click();
        await confirmBox(reviewer, `确认订单 ${orderId}？`);
        await expectToast(reviewer, '订单已确认');
        if (pendingLeft) await closeReminder(reviewer);
      }
      await expect.poll(() => rows(reviewer).filter({ hasText: '已确认' }).count()).toBe(2);
      expect(await rows(reviewer).filter({ hasText: '未导出' }).count()).toBe(2);

      const zip = await exportPage(reviewer);
      expect(zip.name).toBe(`朗安康天瞳订单_${today()}.zip`);
      zipName = zip.path;
      await expect.poll(() => rows(reviewer).filter({ hasText: '已导出' }).count()).toBe(2);
      const marked = await ordersByPhone(await apiToken('reviewer'), ZIP_PHONE);
      expect(marked.map((o) => o.exported)).toEqual([1, 1]);
    },
    SLOW,
  );

  it(
    'orders of one institution download as a single workbook',
    async () => {
      const orderId = await placeOrder('store1', '许天瞳', SINGLE_PHONE);
      const token = await apiToken('reviewer');
      const [order] = await ordersByPhone(token, SINGLE_PHONE);
      await api(token, 'PUT', 'order/tiantong/setStatus', { id: order.id, status: 'confirmed' });

      await searchPhone(reviewer, SINGLE_PHONE, false);
      await expect.poll(() => rows(reviewer).count()).toBe(1);
      expect(await rows(reviewer).first().innerText()).toContain(orderId);
      const file = await exportPage(reviewer);
      expect(file.name).toBe(`${STORE1}_${today()}.xlsx`);
      singleName = file.path;
      await expect.poll(() => rows(reviewer).filter({ hasText: '已导出' }).count()).toBe(1);
    },
    SLOW,
  );

  it(
    'every workbook opens in a spreadsheet program with the template and the eyes',
    async () => {
      const zip = await JSZip.loadAsync(readFileSync(zipName));
      // One workbook per institution, in the order of the page's rows (newest first).
      expect(Object.keys(zip.files).sort()).toEqual(
        [`${STORE1}_${today()}.xlsx`, `${STORE2}_${today()}.xlsx`].sort(),
      );
      const unpacked = join(workDir, 'unpacked');
      mkdirSync(unpacked);
      for (const [name, entry] of Object.entries(zip.files)) {
        writeFileSync(join(unpacked, name), await entry.async('uint8array'));
      }
      expect(readdirSync(unpacked)).toHaveLength(2);

      // Each conversion gets a folder of its own: two of the files share a name.
      const cellsOf = (workbook: string, folder: string) => {
        const dir = join(workDir, folder);
        mkdirSync(dir);
        return workbookCells(workbook, dir);
      };
      const first = cellsOf(join(unpacked, `${STORE1}_${today()}.xlsx`), 'first');
      const second = cellsOf(join(unpacked, `${STORE2}_${today()}.xlsx`), 'second');
      const single = cellsOf(singleName, 'single');
      expect(first[0].slice(0, 11)).toEqual([
        '验配机构',
        STORE1,
        '',
        '',
        '',
        '直发验配机构',
        '否',
        '',
        '',
        '需要护理包',
        '否',
      ]);
      expect(first[1][0]).toBe('导入前请删除患者为空的行');
      expect(first[2]).toHaveLength(18);
      expect([first[2][0], first[2][5], first[2][9], first[2][16]]).toEqual([
        '患者',
        '配适弧\n（AC）',
        'Jessen \nFactor',
        '平K',
      ]);
      // Right eye, then left: export names, two decimals, option texts as they are.
      expect(first[3]).toEqual([
        '林天瞳',
        '女',
        '11',
        'OD',
        '普通环曲片',
        '42.25',
        '-2.50',
        '10.60',
        '1.25',
        '0.75',
        '5.80',
        '',
        '+1档',
        '',
        '0.4mm',
        '',
        '',
        '0.24',
      ]);
      expect(first[4].slice(0, 11)).toEqual([
        '林天瞳',
        '女',
        '11',
        'OS',
        '普通环曲片',
        '42.00',
        'B0.50',
        '10.60',
        '1.00',
        '0.75',
        '6.00',
      ]);
      expect(first).toHaveLength(5);

      expect(second[0][1]).toBe(STORE2);
      // The normal series gets its defaults where the order left them empty.
      expect(second[3]).toEqual([
        '袁天瞳',
        '男',
        '9',
        'OD',
        '普通常规片',
        '43.00',
        '-1.50',
        '10.40',
        '',
        '0.75',
        '6.00',
        '',
        '',
        '',
        '0.4mm',
        '',
        '',
        '0.24',
      ]);
      expect(second).toHaveLength(4);

      expect([single[0][1], single[3][0], single[3][3]]).toEqual([STORE1, '许天瞳', 'OD']);
      expect(single).toHaveLength(4);
    },
    // Three workbooks go through LibreOffice, which starts slowly on a loaded machine.
    3 * SLOW,
  );
});
