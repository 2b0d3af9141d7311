// Printed order sheets of the three order kinds: 打印 in a detail and 批量打印 on three ticked
// rows. The print layout is printed to PDF by the browser and read back with Poppler
// (pdfinfo, pdftotext, pdftoppm); the barcode is decoded from the rasterized page by zbarimg.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { apiToken, launchBrowser, newPage, signIn } from './harness';
import { api, openOrderList, rowOf, rows, SLOW } from './orderPages';

let browser: Browser;
let workDir: string;

beforeAll(async () => {
  browser = await launchBrowser();
  workDir = mkdtempSync(join(tmpdir(), 'lanxi-print-e2e-'));
});
afterAll(async () => {
  await browser?.close();
  rmSync(workDir, { recursive: true, force: true });
});

const stamp = Date.now() % 100000;

interface Kind {
  name: string;
  menu: string;
  customer: string;
  /** The title of the detail dialog. */
  dialog: RegExp;
  /** Places three orders as `store1`; gives their order numbers, the first one to be rejected. */
  place: (token: string) => Promise<string[]>;
  path: string;
}

async function listed(token: string, kind: string, customerName: string) {
  const query = new URLSearchParams({ pageNum: '1', pageSize: '10', customerName });
  const data = await api<{ orderList?: { id: number; orderId: string }[] }>(
    token,
    'GET',
    `order/${kind}/list?${query}`,
  );
  return data.orderList ?? [];
}

const KINDS: Kind[] = [
  {
    name: 'OK-lens',
    menu: 'OK镜订单',
    customer: `印OK${stamp}`,
    dialog: /订单详情/,
    path: 'okglass',
    async place(token) {
      const ids: string[] = [];
      const designs = [
        // Axis 0 prints 0.00, a missing cylinder "-", an age of 0 "-".
        { orderType: 'afd', eyeSide: 'R', age: 0, axis: 0, sphere: -2.25, afdInfo: '2档' },
        { orderType: 'high', eyeSide: 'L', age: 11, axis: 90, sphere: -1, ozd: 6.2, bcr: 8.4 },
        { orderType: 'norm', eyeSide: 'R', age: 13, sphere: -3.5, cornealDiameter: 11.6 },
      ];
      for (const d of designs) {
        const { orderId } = await api<{ orderId: string }>(token, 'GET', 'order/okglass/preadd');
        const id = `${orderId}${d.eyeSide === 'R' ? 0 : 1}`;
        await api(token, 'POST', 'order/okglass/add', {
          ...d,
          orderId: id,
          orderStatus: 'pending',
          rejectReason: '',
          customerName: this.customer,
          phone: '13812345678',
          shippingAddress: '杭州市西湖区文三路1号',
          contactPerson: '王老师',
          fk3Mm: 43,
          reduction: -2,
          positioningArc: 42.5,
          orderDiameter: 10.6,
          lensType: d.orderType === 'afd' ? 'AFD片' : d.orderType === 'high' ? '高定片' : '标定片',
          notes: '夜间佩戴',
        });
        ids.push(id);
      }
      return ids;
    },
  },
  {
    name: 'custom lens',
    menu: '订制片订单',
    customer: `印订${stamp}`,
    dialog: /订制片订单详情/,
    path: 'custom',
    async place(token) {
      const ids: string[] = [];
      for (const [k, eyes] of [
        // The left eye alone: the right eye prints "右眼未下单"; sphere −1.5 prints -1.50,
        // axis 0 "-", an empty ADD "-".
        [0, { hasRightEye: false, hasLeftEye: true }],
        [1, { hasRightEye: true, hasLeftEye: true }],
        [2, { hasRightEye: true, hasLeftEye: false }],
      ] as const) {
        const { orderId } = await api<{ orderId: string }>(token, 'GET', 'order/custom/preadd');
        await api(token, 'POST', 'order/custom/add', {
          ...eyes,
          orderId,
          productName: '视清晰-非球面',
          productSeries: '1.60 MR-8',
          refractiveIndex: 1.594,
          customerName: this.customer,
          phone: '13912345678',
          shippingAddress: '宁波市鄞州区天童路2号',
          contactPerson: '李老师',
          deptId: 0,
          notes: k === 0 ? '加急' : '',
          orderStatus: 'pending',
          exported: false,
          leftEyeSphere: -1.5,
          leftEyeCylinder: -0.5,
          leftEyeAxis: 0,
          leftEyePd: 31.5,
          leftEyePh: 18,
          leftEyeAdd: null,
          leftEyeChannel: '14mm',
          leftEyePrism: '',
          leftEyeParam: '',
          rightEyeSphere: 2,
          rightEyeCylinder: 0,
          rightEyeAxis: 175,
          rightEyePd: 32,
          rightEyePh: 18.5,
          rightEyeAdd: 1.25,
          rightEyeChannel: '',
          rightEyePrism: '1△BU',
          rightEyeParam: '薄边',
        });
        ids.push(orderId);
      }
      return ids;
    },
  },
  {
    name: 'partner',
    menu: '天瞳订单',
    customer: `印瞳${stamp}`,
    dialog: /朗安康天瞳订单详情/,
    path: 'tiantong',
    async place(token) {
      const ids: string[] = [];
      for (const k of [0, 1, 2]) {
        const { orderId } = await api<{ orderId: string }>(token, 'GET', 'order/tiantong/preadd');
        await api(token, 'POST', 'order/tiantong/add', {
          orderId,
          customerName: this.customer,
          phone: '13712345678',
          gender: '女',
          age: 10 + k,
          directFitting: '否',
          carePackage: '是',
          notes: k === 0 ? '复查后再发' : '',
          hasRightEye: 1,
          hasLeftEye: k === 2 ? 0 : 1,
          rightEyeLensType: '普通常规片',
          rightEyeAc: '43.00',
          rightEyeReduction: '-1.50',
          rightEyeDiameter: '10.4',
          rightEyeOzd: '6.0',
          leftEyeLensType: k === 2 ? '' : '普通常规片',
          leftEyeAc: k === 2 ? '' : '42.75',
          leftEyeReduction: k === 2 ? '' : '-2.00',
          leftEyeDiameter: k === 2 ? '' : '10.6',
        });
        ids.push(orderId);
      }
      return ids;
    },
  },
];

const REJECT_REASON = '直径需复核';

function pdfPages(pdf: string): number {
  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  // A4 portrait: pdfinfo names the paper; the width is the shorter side.
  const size = /Page size:\s+([\d.]+) x ([\d.]+) pts \(A4\)/.exec(info);
  expect(size, info).not.toBeNull();
  expect(Number(size?.[1])).toBeLessThan(Number(size?.[2]));
  return Number(/Pages:\s+(\d+)/.exec(info)?.[1]);
}

/**
 * The text of one page, row by row as laid out (a label stays beside its value), without any
 * white space (a value may wrap in its cell).
 */
function pageText(pdf: string, page: number): string {
  const text = execFileSync('pdftotext', ['-layout', '-f', `${page}`, '-l', `${page}`, pdf, '-'], {
    encoding: 'utf8',
  });
  return text.replace(/\s+/g, '');
}

/** Every barcode zbarimg reads on one page rasterized at 200 dpi. */
function barcodes(pdf: string, page: number): string[] {
  const png = join(workDir, `page-${page}`);
  execFileSync('pdftoppm', ['-r', '200', '-png', '-singlefile', '-f', `${page}`, pdf, png]);
  // zbarimg complains on standard error that there is no D-Bus here; only its output counts.
  const out = execFileSync('zbarimg', ['-q', '--raw', `${png}.png`], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  return out.trim().split('\n');
}

/** The label–value pairs of every description list in the detail, as it shows them. */
async function detailPairs(dialog: Locator): Promise<[string, string][]> {
  return dialog.evaluate((el) => {
    const labels = [...el.querySelectorAll('.el-descriptions__label')];
    const values = [...el.querySelectorAll('.el-descriptions__content')];
    return labels.map((l, i) => [
      (l.textContent ?? '').trim(),
      (values[i]?.textContent ?? '').trim(),
    ]) as [string, string][];
  });
}

/** Prints the layout now shown (window.print is replaced by a counter in these pages). */
async function printedPdf(page: Page, name: string, sheets: number): Promise<string> {
  await expect.poll(() => page.locator('.order-print-root .order-sheet').count()).toBe(sheets);
  // Every barcode drawn before the page goes to paper.
  await expect
    .poll(() => page.locator('.order-print-root svg.order-barcode rect').count())
    .toBeGreaterThan(sheets);
  const pdf = join(workDir, `${name}.pdf`);
  await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
  return pdf;
}

const squeeze = (s: string) => s.replace(/\s+/g, '');

describe.each(KINDS)('$name order sheets', (kind) => {
  let page: Page;
  let ids: string[];

  beforeAll(async () => {
    const token = await apiToken('store1');
    ids = await kind.place(token);
    const reviewerToken = await apiToken('reviewer');
    const [first] = (await listed(reviewerToken, kind.path, kind.customer)).filter(
      (o) => o.orderId === ids[0],
    );
    await api(reviewerToken, 'PUT', `order/${kind.path}/setStatus`, {
      id: first.id,
      status: 'rejected',
      rejectReason: REJECT_REASON,
    });
    ({ page } = await newPage(browser));
    await page.addInitScript(() => {
      const w = window as unknown as { prints: number };
      w.prints = 0;
      window.print = () => {
        w.prints += 1;
      };
    });
    await signIn(page, 'reviewer');
    await openOrderList(page, kind.menu, kind.customer);
    await rows(page).nth(2).waitFor();
  }, SLOW);
  afterAll(() => page?.context().close());

  it(
    '打印 in the detail prints one A4 sheet with every field as the detail shows it',
    async () => {
      await rowOf(page, ids[0]).getByRole('button', { name: '详情' }).click();
      const dialog = page.locator('.el-dialog', { hasText: kind.dialog }).filter({ visible: true });
      await dialog.waitFor();
      const pairs = await detailPairs(dialog);
      const shown = squeeze(await dialog.innerText());
      await dialog.getByRole('button', { name: '打印', exact: true }).click();
      const pdf = await printedPdf(page, `${kind.path}-one`, 1);
      expect(await page.evaluate(() => (window as unknown as { prints: number }).prints)).toBe(1);

      expect(pdfPages(pdf)).toBe(1);
      const text = pageText(pdf, 1);
      expect(text).toContain('岚溪眼科');
      expect(text).toContain(`订单号：${ids[0]}`);
      expect(text).toContain(`驳回原因：${REJECT_REASON}`);
      expect(text).toContain('第1页/共1页');
      expect(text).toMatch(/打印时间：\d{4}-\d{2}-\d{2}\d{2}:\d{2}/);
      expect(shown).toContain('已驳回');
      expect(text).toContain('订单状态：已驳回');
      expect(pairs.length).toBeGreaterThan(10);
      for (const [label, value] of pairs) {
        // The order number and the status stand in the sheet's head (checked above).
        if (['订单号', '订单状态'].includes(label)) continue;
        expect(text, label).toContain(`${squeeze(label)}：${squeeze(value)}`);
      }
      expect(barcodes(pdf, 1)).toEqual([ids[0]]);

      // Printing to PDF ended with `afterprint`: the page is back to the shell.
      await expect.poll(() => page.locator('.order-print-root').count()).toBe(0);
      // Escape closes the print layout alone; the detail stays until the next one.
      await dialog.getByRole('button', { name: '打印', exact: true }).click();
      await page.locator('.order-print-root .order-sheet').waitFor();
      await page.keyboard.press('Escape');
      await expect.poll(() => page.locator('.order-print-root').count()).toBe(0);
      expect(await dialog.isVisible()).toBe(true);
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'hidden' });
    },
    SLOW,
  );

  it(
    '批量打印 prints each ticked order on a page of its own, in the table order',
    async () => {
      const batch = page.getByRole('button', { name: '批量打印' });
      expect(await batch.isDisabled()).toBe(true);
      // Ticked bottom up: the sheets still follow the table.
      const tableOrder = await rows(page).evaluateAll((trs) =>
        trs.map((tr) => tr.textContent ?? ''),
      );
      for (const k of [2, 1, 0]) await rows(page).nth(k).locator('.el-checkbox').click();
      await batch.click();
      const pdf = await printedPdf(page, `${kind.path}-batch`, 3);

      expect(pdfPages(pdf)).toBe(3);
      const expected = tableOrder.map((t) => ids.find((id) => t.includes(id)));
      for (const [k, id] of expected.entries()) {
        const text = pageText(pdf, k + 1);
        expect(text).toContain(`订单号：${id}`);
        expect(text).toContain(`第${k + 1}页/共3页`);
        expect(barcodes(pdf, k + 1)).toEqual([id]);
      }
      // Printing to PDF ends with `afterprint` too.
      await expect.poll(() => page.locator('.order-print-root').count()).toBe(0);
    },
    SLOW,
  );
});
