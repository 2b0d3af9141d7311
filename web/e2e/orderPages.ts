// Helpers of the order browser tests: the server called directly with a token, the side menu,
// the reminder, toasts, confirmation boxes, table rows, form items, steps and the conversion
// of a downloaded workbook by LibreOffice.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { API_ORIGIN, launchBrowser, newPage, signIn } from './harness';

// Each step drives several pages on a machine shared with builds; allow it time.
export const SLOW = 180_000;

export interface RoundTrip {
  browser: Browser;
  /** A scratch folder for downloads and conversions, removed at the end. */
  workDir: string;
  /** Signed in as `store1`. */
  store: Page;
  /** Signed in as `reviewer`. */
  reviewer: Page;
}

/**
 * The set-up of an order round trip: a browser, a scratch folder and two signed-in pages, a
 * store and a reviewer, ready before the file's tests and closed after them.
 */
export function useRoundTrip(name: string): RoundTrip {
  const trip = {} as RoundTrip;
  beforeAll(async () => {
    trip.browser = await launchBrowser();
    trip.workDir = mkdtempSync(join(tmpdir(), `lanxi-${name}-e2e-`));
    ({ page: trip.store } = await newPage(trip.browser));
    ({ page: trip.reviewer } = await newPage(trip.browser));
    await signIn(trip.store, 'store1');
    await signIn(trip.reviewer, 'reviewer');
  }, 2 * SLOW);
  afterAll(async () => {
    await trip.browser?.close();
    if (trip.workDir) rmSync(trip.workDir, { recursive: true, force: true });
  });
  return trip;
}

/** One server operation with the given token; the envelope's `data`, or a thrown message. */
export async function api<T>(
  token: string,
  method: string,
  path: string,
  body?: object,
): Promise<T> {
  const response = await fetch(`${API_ORIGIN}/api/v1/${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: body ? JSON.stringify(body) : undefined,
  });
  const envelope = (await response.json()) as { code: number; message: string; data: T };
  if (envelope.code !== 0) throw new Error(`${path}: ${envelope.message}`);
  return envelope.data;
}

/** A complete AFD order of the right eye as a store sends it to `order/okglass/add`. */
export function afdOrder(
  fields: { orderId: string; customerName: string } & Record<string, unknown>,
) {
  return {
    orderType: 'afd',
    age: 12,
    phone: '13812345678',
    shippingAddress: '杭州市西湖区文三路1号',
    contactPerson: '王老师',
    eyeSide: 'R',
    sphere: -2.25,
    cylinder: -0.5,
    axis: 180,
    cornealDiameter: 11.4,
    verticalCurvature: 43.5,
    fk3Mm: 43,
    reduction: -2,
    positioningArc: 42.5,
    orderDiameter: 10.6,
    backVertexPower: 0.5,
    toricAmount: 1.25,
    ozd: 6.2,
    bcr: 8.4,
    pcw: 0.6,
    afdInfo: '2档',
    lensType: 'AFD环曲片',
    ...fields,
  };
}

/** The first page of one order kind's list for a customer, as the token's user sees it. */
/** A complete custom lens order of both eyes as a store sends it to `order/custom/add`. */
export function customOrder(fields: { orderId: string; customerName: string }) {
  return {
    productName: '视清晰-非球面',
    productSeries: '1.60 MR-8',
    refractiveIndex: 1.594,
    phone: '13912345678',
    shippingAddress: '宁波市鄞州区天童路2号',
    contactPerson: '李老师',
    deptId: 0,
    notes: '',
    orderStatus: 'pending',
    exported: false,
    hasRightEye: true,
    hasLeftEye: true,
    rightEyeSphere: 2,
    rightEyeCylinder: -0.75,
    rightEyeAxis: 175,
    rightEyePd: 32,
    rightEyePh: 18.5,
    rightEyeAdd: 1.25,
    rightEyeChannel: '14mm',
    rightEyePrism: '1△BU',
    rightEyeParam: '薄边',
    leftEyeSphere: -1.5,
    leftEyeCylinder: -0.5,
    leftEyeAxis: 10,
    leftEyePd: 31.5,
    leftEyePh: 18,
    leftEyeAdd: 1,
    leftEyeChannel: '',
    leftEyePrism: '',
    leftEyeParam: '',
    ...fields,
  };
}

/** A complete partner order of both eyes as a store sends it to `order/tiantong/add`. */
export function partnerOrder(fields: { orderId: string; customerName: string }) {
  return {
    phone: '13712345678',
    gender: '女',
    age: 10,
    directFitting: '否',
    carePackage: '否',
    notes: '',
    hasRightEye: 1,
    hasLeftEye: 1,
    rightEyeLensType: '优化环曲片',
    rightEyeAc: '43.00',
    rightEyeReduction: '-1.50',
    rightEyeDiameter: '10.4',
    rightEyeToric: '1.25',
    rightEyeJessen: '0.75',
    rightEyeOzd: '5.8',
    rightEyeRcr: '+1档',
    rightEyePcw: '0.4mm',
    rightEyeCt: '0.24',
    leftEyeLensType: '优化环曲片',
    leftEyeAc: '42.75',
    leftEyeReduction: 'B0.50',
    leftEyeDiameter: '10.6',
    leftEyeToric: '1.00',
    leftEyeJessen: '0.75',
    leftEyeOzd: '6.0',
    leftEyePcw: '+0.1mm',
    leftEyeCt: '0.26',
    ...fields,
  };
}

export async function ordersOf<T>(token: string, kind: string, customerName: string): Promise<T[]> {
  const query = new URLSearchParams({ pageNum: '1', pageSize: '10', customerName });
  const data = await api<{ orderList?: T[] }>(token, 'GET', `order/${kind}/list?${query}`);
  return data.orderList ?? [];
}

/** Closes the pending-orders reminder (shown after every fetch that finds such rows). */
export async function closeReminder(page: Page): Promise<string> {
  const box = page.locator('.el-message-box', { hasText: '待处理订单提醒' });
  await box.waitFor();
  const text = await box.innerText();
  await box.getByRole('button', { name: '我知道了' }).click();
  await box.waitFor({ state: 'hidden' });
  return text;
}

/**
 * Waits until a toast with the text is shown; fails when none appears in time. (Reading the
 * toasts again afterwards would race their three-second life on a loaded machine.)
 */
export async function expectToast(page: Page, text: string) {
  await page.locator('.el-message__content', { hasText: text }).first().waitFor();
}

/**
 * Opens a page through the side menu from a freshly loaded start page, so the page is created
 * anew (pages are kept alive once shown).
 */
export async function openMenu(page: Page, title: string) {
  await page.goto('/home');
  const group = page.locator('.el-sub-menu__title', { hasText: '订单管理' });
  await group.waitFor();
  const item = page.getByRole('menuitem', { name: title, exact: true });
  if (!(await item.isVisible())) await group.click();
  await item.click();
}

/**
 * Opens an order list from the menu (the seeded demonstration orders bring up the reminder)
 * and filters it to one customer; returns the reminder the filtered page shows, if it is
 * expected to show one.
 */
export async function openOrderList(
  page: Page,
  menuTitle: string,
  customerName: string,
  pendingRows = true,
): Promise<string> {
  await openMenu(page, menuTitle);
  await closeReminder(page);
  await page.getByPlaceholder('请输入客户姓名').fill(customerName);
  await page.getByRole('button', { name: '查询' }).click();
  return pendingRows ? closeReminder(page) : '';
}

export const rows = (page: Page) => page.locator('.el-table__body tr.el-table__row');
export const rowOf = (page: Page, orderId: string) => rows(page).filter({ hasText: orderId });

export async function confirmBox(page: Page, question: string) {
  const box = page.locator('.el-message-box', { hasText: question });
  await box.waitFor();
  await box.getByRole('button', { name: '确定' }).click();
}

/** The visible form item of a dialog with the given label. */
export function formItem(dialog: Locator, label: string): Locator {
  return dialog
    .locator('.el-form-item')
    .filter({ has: dialog.page().locator('.el-form-item__label', { hasText: label }) })
    .filter({ visible: true })
    .first();
}

/** Picks an option, matched by its whole text, in the select of `item`. */
export async function chooseIn(item: Locator, option: string) {
  await item.locator('.el-select__wrapper').click();
  await item
    .page()
    .locator('.el-select-dropdown__item')
    .filter({ visible: true })
    .getByText(option, { exact: true })
    .click();
}

/** Types into a field marked with `data-field` (on the input or around it) and leaves it. */
export async function fillField(dialog: Locator, field: string, value: string) {
  const input = dialog
    .locator(`[data-field="${field}"] input, input[data-field="${field}"]`)
    .first();
  await input.fill(value);
  await input.press('Tab');
}

/** Picks an option of the select in the form item with the given label. */
export async function choose(dialog: Locator, label: string, option: string | RegExp) {
  await formItem(dialog, label).locator('.el-select__wrapper').click();
  await dialog
    .page()
    .locator('.el-select-dropdown__item', { hasText: option })
    .filter({ visible: true })
    .click();
}

export async function currentStep(dialog: Locator): Promise<string> {
  return dialog.locator('.el-step__title.is-process').innerText();
}

/**
 * Has LibreOffice convert a workbook with the given filter into `outDir` (a profile of its own
 * under `workDir`) and gives the converted file's path.
 */
export function convertWorkbook(
  workbook: string,
  filter: string,
  outDir: string,
  workDir: string,
): string {
  execFileSync(
    'soffice',
    [
      `-env:UserInstallation=file://${join(workDir, 'lo-profile')}`,
      '--headless',
      '--convert-to',
      filter,
      '--outdir',
      outDir,
      workbook,
    ],
    { stdio: 'ignore', timeout: 120_000 },
  );
  const extension = filter.split(':')[0];
  const name = readdirSync(outDir).find((f) => f.endsWith(`.${extension}`));
  if (!name) throw new Error(`LibreOffice wrote no .${extension} file`);
  return join(outDir, name);
}

/** Splits LibreOffice's CSV, whose quoted cells may hold commas, quotes and line breaks. */
export function parseCsv(text: string): string[][] {
  const table: string[][] = [];
  let row: string[] = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        cell += '"';
        i++;
      } else if (c === '"') quoted = false;
      else cell += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') {
      row.push(cell);
      cell = '';
    } else if (c === '\n' || c === '\r') {
      if (c === '\r' && text[i + 1] === '\n') i++;
      row.push(cell);
      table.push(row);
      row = [];
      cell = '';
    } else cell += c;
  }
  if (cell !== '' || row.length > 0) table.push([...row, cell]);
  return table;
}

/** A workbook's first sheet as UTF-8 CSV cells, read by LibreOffice. */
export function workbookCells(workbook: string, workDir: string): string[][] {
  const csv = convertWorkbook(
    workbook,
    'csv:Text - txt - csv (StarCalc):44,34,76',
    workDir,
    workDir,
  );
  return parseCsv(readFileSync(csv, 'utf8'));
}
