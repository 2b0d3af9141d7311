// Reads the maker's shipping list: a workbook's first sheet (ExcelJS, loaded on demand) or a CSV
// file (UTF-8, or GB18030 as the makers' spreadsheet programs often save it).
import { loadExcel, type ExcelJS } from '../excel';
import { cellValue, parseCsv, sheetOf, type Cell, type Sheet } from './shippingList';

function decodeCsv(bytes: ArrayBuffer): string {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('gb18030').decode(bytes);
  }
}

/** `excel` loads ExcelJS (on demand in the application; a script that has it passes it). */
export async function readShippingFile(
  name: string,
  bytes: ArrayBuffer,
  excel: () => Promise<ExcelJS> = loadExcel,
): Promise<Sheet> {
  if (/\.csv$/i.test(name)) return sheetOf(parseCsv(decodeCsv(bytes)));
  const { Workbook } = await excel();
  const workbook = new Workbook();
  await workbook.xlsx.load(bytes);
  const sheet = workbook.worksheets[0];
  if (!sheet) return { headers: [], rows: [] };
  const table: Cell[][] = [];
  sheet.eachRow({ includeEmpty: true }, (row, number) => {
    const cells: Cell[] = [];
    row.eachCell({ includeEmpty: true }, (cell, column) => {
      cells[column - 1] = cellValue(cell.value);
    });
    table[number - 1] = cells;
  });
  for (let i = 0; i < table.length; i++) table[i] ??= [];
  return sheetOf(table);
}
