import ExcelJS from 'exceljs';
import { readShippingFile } from '@/views/order/shared/shipment/shippingFile';
import { guessColumns, linesToCheck, readLines } from '@/views/order/shared/shipment/shippingList';
import { compare } from './harness';

const LINES = 5_000;

function table(): (string | Date)[][] {
  const rows: (string | Date)[][] = [['序号', '快递单号', '订单号', '物流公司', '发货日期']];
  for (let i = 1; i <= LINES; i++) {
    rows.push([
      String(i),
      `SF${String(1e9 + i)}`,
      `OK20270104${String(i).padStart(6, '0')}0`,
      i % 3 ? '顺丰' : '中通',
      new Date(Date.UTC(2027, 0, 1 + (i % 4))),
    ]);
  }
  return rows;
}

/**
 * The client's part of the preview of a maker's list of 5,000 lines — reading the file and
 * checking every line — against ExcelJS only loading the same workbook.
 */
export default async function main() {
  const workbook = new ExcelJS.Workbook();
  const sheet = workbook.addWorksheet('发货单');
  for (const row of table()) sheet.addRow(row);
  const xlsx = (await workbook.xlsx.writeBuffer()) as ArrayBuffer;
  const csv = new TextEncoder().encode(
    table()
      .map((r) => r.map((c) => (c instanceof Date ? c.toISOString().slice(0, 10) : c)).join(','))
      .join('\r\n'),
  ).buffer;
  const preview = async (name: string, bytes: ArrayBuffer) => {
    const read = await readShippingFile(name, bytes, async () => ExcelJS);
    const lines = readLines(read, guessColumns(read.headers), '2027-01-08');
    if (linesToCheck(lines).length !== LINES) throw new Error('a line was refused');
  };
  await compare(
    `Shipping list preview, ${LINES.toLocaleString('en')} lines`,
    [
      { name: 'ExcelJS loads the workbook', run: () => new ExcelJS.Workbook().xlsx.load(xlsx) },
      { name: 'workbook read and checked', run: () => preview('list.xlsx', xlsx) },
      { name: 'CSV read and checked', run: () => preview('list.csv', csv) },
    ],
    { warmup: 2, runs: 7, clock: 'wall' },
  );
}
