// Reads the maker's shipping list: a workbook's first sheet (ExcelJS, loaded on demand) or a CSV
// file (UTF-8, or GB18030 as the makers' spreadsheet programs often save it).
import { loadExcel } from '../excel';
import { cellValue, parseCsv, sheetOf, type Cell, type Sheet } from './shippingList';

function decodeCsv(bytes: ArrayBuffer): string {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('gb18030').decode(bytes);
  }
}

export async function readShippingFile(name: string, bytes: ArrayBuffer): Promise<Sheet> {
  if (/\.csv$/i.test(name)) return sheetOf(parseCsv(decodeCsv(bytes)));
  const excel = await loadExcel();
  const workbook = new excel.Workbook();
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
