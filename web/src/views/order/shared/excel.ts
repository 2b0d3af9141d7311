import type * as ExcelJSModule from 'exceljs';
import { saveFile, XLSX_MIME } from './download';

export type ExcelJS = typeof ExcelJSModule;

/** ExcelJS, loaded only when a workbook is written. */
export async function loadExcel(): Promise<ExcelJS> {
  const mod = await import('exceljs');
  return (mod as unknown as { default?: typeof mod }).default ?? mod;
}

/** Writes a workbook built with the loaded library and hands it over as a download. */
export async function downloadWorkbook(
  build: (excel: ExcelJS) => ExcelJSModule.Workbook,
  fileName: string,
): Promise<void> {
  const bytes = await build(await loadExcel()).xlsx.writeBuffer();
  saveFile(bytes as ArrayBuffer, fileName, XLSX_MIME);
}
