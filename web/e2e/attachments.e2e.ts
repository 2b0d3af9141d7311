// Attachments in the browser: a store attaches a topography map and a PDF prescription in the AFD
// form, closes it and takes the draft up again with its files, and sends the order, then adds and
// removes a file in the pending order's detail; the reviewer opens its detail, sees the map as a
// thumbnail, opens it in the viewer and zooms, downloads the PDF byte for byte, prints the sheet
// (the files listed, the map on a page of its own) and, once confirmed, exports the page with its
// attachments.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import type { Locator } from 'playwright-core';
import { apiToken } from './harness';
import {
  api,
  choose,
  expectToast,
  fillField,
  formItem,
  openMenu,
  openOrderList,
  ordersOf,
  rowOf,
  SLOW,
  useRoundTrip,
} from './orderPages';

const CUSTOMER = `附件测试${Date.now() % 100000}`;

function crc32(bytes: Uint8Array): number {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(4);
  head.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([head, body, crc]);
}

/** A real grey PNG with a dark diagonal, so that the thumbnail has something to show. */
function pngImage(width: number, height: number): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 0; // greyscale
  const rows = Buffer.alloc((width + 1) * height, 200);
  for (let y = 0; y < height; y++) {
    rows[y * (width + 1)] = 0; // filter: none
    rows[y * (width + 1) + 1 + Math.floor((y * width) / height)] = 20;
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const MAP = pngImage(120, 90);
const PRESCRIPTION = Buffer.from(
  '%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n' +
    '2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n',
);

interface Order {
  id: number;
  orderId: string;
  attachmentCount: number;
}

async function attach(
  dialog: Locator,
  kind: string,
  name: string,
  mimeType: string,
  buffer: Buffer,
) {
  const section = formItem(dialog, '附件');
  await section.locator('.kind .el-select__wrapper').click();
  await dialog
    .page()
    .locator('.el-select-dropdown__item')
    .filter({ visible: true })
    .getByText(kind, { exact: true })
    .click();
  await section.locator('input[type="file"]').setInputFiles({ name, mimeType, buffer });
  await section.locator('.chosen li', { hasText: name }).waitFor();
}

describe('order attachments', () => {
  const trip = useRoundTrip('attachments');
  let order: Order;

  it(
    'a store attaches a map and a PDF in the AFD form, keeps them through its draft, sends it',
    async () => {
      const { store } = trip;
      await openMenu(store, 'OK镜下单');
      await store.locator('.product-tile[data-design="afd"]').click();
      const dialog = store.locator('.okglass-order-dialog');
      await expect.poll(() => dialog.locator('.el-dialog__title').innerText()).toBe('添加AFD订单');
      await formItem(dialog, '姓名').locator('input').fill(CUSTOMER);
      await fillField(dialog, 'age', '12');
      await formItem(dialog, '收件地址').locator('input').fill('杭州市西湖区文三路1号');
      await formItem(dialog, '联系电话').locator('input').fill('13812345678');
      await formItem(dialog, '联系人').locator('input').fill('王老师');
      await choose(dialog, '眼别', '右眼');
      // The attachments section is part of the first step.
      await attach(dialog, '地形图', '角膜地形图.png', 'image/png', MAP);
      await attach(dialog, '验光单', '验光单.pdf', 'application/pdf', PRESCRIPTION);
      // A file that only looks like one is refused by the server, and not kept.
      await formItem(dialog, '附件')
        .locator('input[type="file"]')
        .setInputFiles({ name: 'page.png', mimeType: 'image/png', buffer: Buffer.from('<html>') });
      await expectToast(store, '只能上传 PNG、JPEG 或 PDF 文件');
      expect(await formItem(dialog, '附件').locator('.chosen li').count()).toBe(2);

      await dialog.getByRole('button', { name: '下一步' }).click();
      await fillField(dialog, 'sphere', '-2.5');
      for (let i = 0; i < 2; i++) await dialog.getByRole('button', { name: '下一步' }).click();
      await fillField(dialog, 'fk3Mm', '43.1');
      await fillField(dialog, 'reduction', '-2');
      await fillField(dialog, 'positioningArc', '42.25');
      await fillField(dialog, 'orderDiameter', '10.6');
      for (let i = 0; i < 2; i++) await dialog.getByRole('button', { name: '下一步' }).click();
      await choose(dialog, 'AFD', '3档');

      // Closed unsent, the form's draft keeps the chosen files (uploaded already).
      await dialog.getByRole('button', { name: '取 消' }).click();
      await dialog.waitFor({ state: 'hidden' });
      await openMenu(store, 'OK镜下单');
      await store.locator('.product-tile[data-design="afd"]').click();
      const question = store.locator('.el-message-box', { hasText: '发现未提交的草稿' });
      await question.getByRole('button', { name: '恢复' }).click();
      await question.waitFor({ state: 'hidden' });
      const kept = formItem(dialog, '附件').locator('.chosen li');
      await expect
        .poll(() => kept.allInnerTexts())
        .toEqual([
          expect.stringContaining('角膜地形图.png'),
          expect.stringContaining('验光单.pdf'),
        ]);
      for (let i = 0; i < 4; i++) await dialog.getByRole('button', { name: '下一步' }).click();

      await dialog.getByRole('button', { name: '提交订单' }).click();
      await expectToast(store, '订单添加成功');
      await dialog.waitFor({ state: 'hidden' });
      [order] = await ordersOf<Order>(await apiToken('store1'), 'okglass', CUSTOMER);
      expect(order.attachmentCount).toBe(2);
    },
    SLOW,
  );

  it(
    'the store adds a file in the detail of its pending order and removes it again',
    async () => {
      const { store } = trip;
      await openOrderList(store, 'OK镜订单', CUSTOMER);
      await rowOf(store, order.orderId).getByRole('button', { name: '详情' }).click();
      const card = store.locator('.attachment-card');
      const count = async () =>
        (await ordersOf<Order>(await apiToken('store1'), 'okglass', CUSTOMER))[0].attachmentCount;
      await card
        .locator('.editing input[type="file"]')
        .setInputFiles({ name: '补充.png', mimeType: 'image/png', buffer: MAP });
      const added = card.locator('.thumbnail', { hasText: '补充.png' }).locator('img');
      await expect
        .poll(() => added.evaluate((img: HTMLImageElement) => img.naturalWidth))
        .toBe(120);
      expect(await count()).toBe(3);
      await card.getByRole('button', { name: '删除附件 补充.png' }).click();
      await added.waitFor({ state: 'detached' });
      expect(await count()).toBe(2);
    },
    SLOW,
  );

  it(
    'the reviewer sees the thumbnail, opens the viewer, zooms and downloads the PDF',
    async () => {
      const { reviewer, workDir } = trip;
      await openOrderList(reviewer, 'OK镜订单', CUSTOMER);
      await rowOf(reviewer, order.orderId).getByRole('button', { name: '详情' }).click();
      const card = reviewer.locator('.attachment-card');
      const thumbnail = card.locator('.thumbnail', { hasText: '角膜地形图.png' }).locator('img');
      await thumbnail.waitFor();
      await expect
        .poll(() => thumbnail.evaluate((img: HTMLImageElement) => img.naturalWidth))
        .toBe(120);
      expect(await card.innerText()).toContain('地形图');

      await thumbnail.click();
      const viewer = reviewer.locator('.el-image-viewer__wrapper');
      await viewer.waitFor();
      const shown = viewer.locator('.el-image-viewer__img');
      const before = await shown.evaluate((img) => getComputedStyle(img).transform);
      await viewer.locator('.el-image-viewer__actions__inner > :first-child').click();
      await expect
        .poll(() => shown.evaluate((img) => getComputedStyle(img).transform))
        .not.toBe(before);
      await viewer.locator('.el-image-viewer__close').click();
      await viewer.waitFor({ state: 'hidden' });

      const document = card.locator('.documents li', { hasText: '验光单.pdf' });
      const download = reviewer.waitForEvent('download');
      await document.getByRole('button', { name: '下载' }).click();
      const file = await download;
      expect(file.suggestedFilename()).toBe('验光单.pdf');
      const saved = join(workDir, 'rx.pdf');
      await file.saveAs(saved);
      expect(readFileSync(saved).equals(PRESCRIPTION)).toBe(true);
    },
    SLOW,
  );

  it(
    'the printed sheet lists the attachments and gives the map a page of its own',
    async () => {
      const { reviewer, workDir } = trip;
      await reviewer.evaluate(() => {
        window.print = () => undefined;
      });
      const dialog = reviewer.locator('.el-dialog', { hasText: 'AFD订单详情' });
      await dialog.getByRole('button', { name: '打印', exact: true }).click();
      const layout = reviewer.locator('.order-print-root');
      await expect.poll(() => layout.locator('.order-sheet').count()).toBe(2);
      const listed = await layout.locator('.sheet-attachments').innerText();
      expect(listed).toContain('角膜地形图.png');
      expect(listed).toContain('验光单.pdf');
      const map = layout.locator(`.sheet-map[data-map-of="${order.orderId}"] img`);
      await expect.poll(() => map.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(120);
      const pdf = join(workDir, 'sheet.pdf');
      await reviewer.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
      expect(execFileSync('pdfinfo', [pdf]).toString()).toMatch(/Pages:\s+2\n/);
      await reviewer.keyboard.press('Escape');
      await expect.poll(() => layout.count()).toBe(0);
    },
    SLOW,
  );

  it(
    '导出含附件 gives a zip of the workbook and a folder of the order number with its files',
    async () => {
      const { reviewer, workDir } = trip;
      await api(await apiToken('reviewer'), 'PUT', 'order/okglass/setStatus', {
        id: order.id,
        status: 'confirmed',
      });
      await openOrderList(reviewer, 'OK镜订单', CUSTOMER, false);
      await rowOf(reviewer, order.orderId).filter({ hasText: '已确认' }).waitFor();
      const download = reviewer.waitForEvent('download');
      await reviewer.getByRole('button', { name: '导出含附件' }).click();
      const file = await download;
      expect(file.suggestedFilename()).toMatch(/^订单数据含附件_\d{4}-\d{2}-\d{2}\.zip$/);
      const saved = join(workDir, 'with-attachments.zip');
      await file.saveAs(saved);
      const zip = await JSZip.loadAsync(readFileSync(saved));
      const names = Object.values(zip.files)
        .filter((f) => !f.dir)
        .map((f) => f.name)
        .sort();
      expect(names).toContain(`${order.orderId}/角膜地形图.png`);
      expect(names).toContain(`${order.orderId}/验光单.pdf`);
      expect(names.filter((n) => /^订单数据_\d{4}-\d{2}-\d{2}\.xlsx$/.test(n))).toHaveLength(1);
      expect(
        Buffer.from(await zip.file(`${order.orderId}/角膜地形图.png`)!.async('uint8array')),
      ).toEqual(MAP);
      expect(
        Buffer.from(await zip.file(`${order.orderId}/验光单.pdf`)!.async('uint8array')).equals(
          PRESCRIPTION,
        ),
      ).toBe(true);
      // The export marked the order.
      const [exported] = await ordersOf<Order & { exported: number }>(
        await apiToken('reviewer'),
        'okglass',
        CUSTOMER,
      );
      expect(exported.exported).toBe(1);
    },
    SLOW,
  );
});
