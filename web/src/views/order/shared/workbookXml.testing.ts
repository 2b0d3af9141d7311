import JSZip from 'jszip';
import type { Workbook } from 'exceljs';

/**
 * The column widths as written in the first sheet's XML, column 1 first; `undefined` where
 * the file gives a column no width. Read with JSZip, not ExcelJS, so that ExcelJS's own
 * defaults cannot hide a missing width.
 */
export async function writtenColumnWidths(workbook: Workbook): Promise<(number | undefined)[]> {
  const zip = await JSZip.loadAsync(await workbook.xlsx.writeBuffer());
  const xml = await zip.file('xl/worksheets/sheet1.xml')?.async('string');
  if (xml === undefined) throw new Error('sheet1.xml missing');
  const widths: (number | undefined)[] = [];
  for (const [tag] of xml.matchAll(/<col\b[^>]*>/g)) {
    const attr = (name: string) => new RegExp(`\\b${name}="([^"]*)"`).exec(tag)?.[1];
    const width = attr('width');
    for (let c = Number(attr('min')); c <= Number(attr('max')); c++) {
      widths[c - 1] = width === undefined ? undefined : Number(width);
    }
  }
  return Array.from(widths);
}
