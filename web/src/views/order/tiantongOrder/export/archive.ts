import type JSZipType from 'jszip';
import { XLSX_MIME } from '../../shared/download';

export const ZIP_MIME = 'application/zip';

export interface ExportFile {
  name: string;
  bytes: Uint8Array;
  type: string;
}

/**
 * What the browser downloads: one workbook as it is, several packed into one zip whose
 * entries sit at its root, stored without compression.
 */
export async function packWorkbooks(
  JSZip: typeof JSZipType,
  workbooks: readonly { fileName: string; bytes: Uint8Array }[],
  date: string,
): Promise<ExportFile> {
  if (workbooks.length === 1) {
    return { name: workbooks[0].fileName, bytes: workbooks[0].bytes, type: XLSX_MIME };
  }
  const zip = new JSZip();
  for (const w of workbooks) zip.file(w.fileName, w.bytes, { compression: 'STORE' });
  const bytes = await zip.generateAsync({ type: 'uint8array', compression: 'STORE' });
  return { name: `朗安康天瞳订单_${date}.zip`, bytes, type: ZIP_MIME };
}
