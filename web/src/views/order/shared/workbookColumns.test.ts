import ExcelJS from 'exceljs';
import { describe, expect, it } from 'vitest';
import { setColumnWidths } from './workbookColumns';
import { writtenColumnWidths } from './workbookXml.testing';

describe('setColumnWidths', () => {
  it.each([
    ['ExcelJS default width alone', [9]],
    ['default widths between others', [12, 9, 9, 5, 9]],
    ['equal neighbours and fractions', [70, 70, 8.5, 9, 2]],
  ])('writes every width to the sheet XML: %s', async (_, widths) => {
    const workbook = new ExcelJS.Workbook();
    const sheet = workbook.addWorksheet('s');
    sheet.addRow(widths.map((_w, i) => `h${i}`));
    setColumnWidths(sheet, widths);
    expect(await writtenColumnWidths(workbook)).toEqual(widths);
  });
});
