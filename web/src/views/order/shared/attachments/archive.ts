// "导出含附件": one zip holding the workbook at its root and a folder per order number with the
// order's files, for the maker. Folder and file names are made safe the way the partner zip
// makes its workbook names safe.
import type JSZipType from 'jszip';
import type { OrderAttachment } from '@/api/order/attachments';
import { orderOperations } from '@/api/order/operations';
import type { OrderKind } from '@/api/order/common';
import type * as ExcelJSModule from 'exceljs';
import { safeName } from '../../tiantongOrder/export/workbook';
import { saveFile } from '../download';
import { loadExcel, type ExcelJS } from '../excel';

export const WITH_ATTACHMENTS_TEXT = '导出含附件';
export const ZIP_MIME = 'application/zip';

export interface OrderFiles {
  orderId: string;
  files: { name: string; bytes: Uint8Array }[];
}

/** `name` made unique among `used` (compared without case) by a counter before its extension. */
function uniqueName(name: string, used: Set<string>): string {
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? name.slice(0, dot) : name;
  const extension = dot > 0 ? name.slice(dot) : '';
  let unique = name;
  for (let n = 2; used.has(unique.toLowerCase()); n++) unique = `${stem}(${n})${extension}`;
  used.add(unique.toLowerCase());
  return unique;
}

/** The zip's bytes: the workbook at the root, then one folder per order that has files. */
export async function packWithAttachments(
  JSZip: typeof JSZipType,
  workbook: { fileName: string; bytes: Uint8Array },
  orders: readonly OrderFiles[],
): Promise<Uint8Array> {
  const zip = new JSZip();
  const roots = new Set<string>([workbook.fileName.toLowerCase()]);
  zip.file(workbook.fileName, workbook.bytes, { compression: 'STORE' });
  for (const order of orders) {
    if (order.files.length === 0) continue;
    const folder = uniqueName(safeName(order.orderId), roots);
    const names = new Set<string>();
    for (const file of order.files) {
      zip.file(`${folder}/${uniqueName(safeName(file.name), names)}`, file.bytes, {
        compression: 'STORE',
      });
    }
  }
  return zip.generateAsync({ type: 'uint8array', compression: 'STORE' });
}

/** The files of the orders that carry any (`attachmentCount`), read from the server. */
export async function filesOfOrders(
  kind: OrderKind,
  orders: readonly { orderId?: string; attachmentCount?: number }[],
): Promise<OrderFiles[]> {
  const out: OrderFiles[] = [];
  for (const order of orders) {
    if (!order.orderId || !order.attachmentCount) continue;
    const list: OrderAttachment[] =
      (await orderOperations(kind).attachments(order.orderId)).data?.list ?? [];
    const files = [];
    for (const item of list) {
      const blob = await orderOperations(kind).attachmentBytes(item.id);
      files.push({ name: item.name, bytes: new Uint8Array(await blob.arrayBuffer()) });
    }
    out.push({ orderId: order.orderId, files });
  }
  return out;
}

/** Builds the workbook of `orders`, packs it with their files and hands the zip over. */
export async function downloadWithAttachments(
  kind: OrderKind,
  orders: readonly { orderId?: string; attachmentCount?: number }[],
  build: (excel: ExcelJS) => ExcelJSModule.Workbook,
  workbookName: string,
  zipName: string,
): Promise<void> {
  const [excel, JSZip, files] = await Promise.all([
    loadExcel(),
    import('jszip').then((m) => m.default),
    filesOfOrders(kind, orders),
  ]);
  const bytes = new Uint8Array((await build(excel).xlsx.writeBuffer()) as ArrayBuffer);
  saveFile(
    await packWithAttachments(JSZip, { fileName: workbookName, bytes }, files),
    zipName,
    ZIP_MIME,
  );
}
