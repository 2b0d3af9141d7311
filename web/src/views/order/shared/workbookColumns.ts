import type { Worksheet } from 'exceljs';

/**
 * Gives the sheet's columns their widths, column 1 first, so that every width reaches the
 * written file. ExcelJS leaves a column out of the file when its width equals ExcelJS's own
 * default (9) and it carries nothing else; a spreadsheet program would then show its own
 * default (8.43) instead. Marking the column's width as set keeps it in. Call this after the
 * rows are added: it sets the width of the column objects the sheet holds at that moment.
 */
export function setColumnWidths(sheet: Worksheet, widths: readonly number[]): void {
  widths.forEach((width, i) => {
    const column = sheet.getColumn(i + 1);
    column.width = width;
    Object.defineProperty(column, 'isCustomWidth', { value: true, configurable: true });
  });
}
