import ExcelJS from 'exceljs';
import { describe, expect, it } from 'vitest';
import type { CustomOrder } from '@/api/order/custom';
import { writtenColumnWidths } from '../../shared/workbookXml.testing';
import { buildCustomWorkbook, HEADER_FILL, SHEET_NAME, WORKBOOK_COLUMNS } from './workbook';

const order = (o: CustomOrder): CustomOrder => ({
  productName: '视清晰-非球面',
  productSeries: '1.60 MR-8',
  deptName: '杭州西湖加盟店',
  shippingAddress: '杭州市西湖区文三路1号',
  phone: '13812345678',
  hasRightEye: 1,
  hasLeftEye: 1,
  ...o,
});

const ORDERS: CustomOrder[] = [
  order({
    orderId: 'A',
    createTime: '2025-03-01 09:00:00',
    rightEyeSphere: 0,
    rightEyeCylinder: -0.25,
    rightEyeAxis: 90,
    rightEyePd: 31.5,
    rightEyePh: 18,
    rightEyeAdd: 1.25,
    rightEyeChannel: '14',
    rightEyePrism: '1△BU',
    rightEyeParam: '右眼备注',
    leftEyeSphere: '-2.5',
    leftEyeCylinder: null,
    leftEyeAdd: 'abc',
    notes: '加急',
  }),
  order({ orderId: 'B', createTime: '2025-03-02 10:00:00', hasLeftEye: 0, rightEyeSphere: 3 }),
  order({ orderId: 'C', createTime: '2025-03-01 17:30:00', hasRightEye: 0, leftEyeSphere: -1 }),
];

async function writeBytes(orders: CustomOrder[]) {
  return (await buildCustomWorkbook(ExcelJS, orders).xlsx.writeBuffer()) as ArrayBuffer;
}

/** Writes the workbook and reads it back, as a spreadsheet program would. */
async function roundTrip(orders: CustomOrder[]) {
  const back = new ExcelJS.Workbook();
  await back.xlsx.load(await writeBytes(orders));
  const sheet = back.getWorksheet(SHEET_NAME);
  if (!sheet) throw new Error('sheet missing');
  return sheet;
}

const values = (sheet: ExcelJS.Worksheet, r: number) =>
  (sheet.getRow(r).values as unknown[]).slice(1);

describe('joint-ordering workbook', () => {
  it('groups by date in order of appearance, numbers within a date, R then L rows', async () => {
    const sheet = await roundTrip(ORDERS);
    expect(sheet.rowCount).toBe(7);
    const col = (c: string) => [2, 3, 4, 5, 6, 7].map((r) => sheet.getCell(`${c}${r}`).value);
    // Two orders of 03-01 (A, C), then one of 03-02 (B); the date stands only in R rows.
    expect(col('A')).toEqual(['2025-03-01', null, '2025-03-01', null, '2025-03-02', null]);
    expect([2, 4, 6].map((r) => sheet.getCell(`B${r}`).value)).toEqual([1, 2, 1]);
    expect(col('H')).toEqual(['R', 'L', 'R', 'L', 'R', 'L']);
    expect(values(sheet, 2)).toEqual([
      '2025-03-01',
      1,
      '视清晰-非球面',
      '1.60 MR-8',
      '杭州西湖加盟店',
      '杭州市西湖区文三路1号',
      '13812345678',
      'R',
      '+0.00',
      '-0.25',
      90,
      31.5,
      18,
      '+1.25',
      '14',
      '1△BU',
      '右眼备注',
      '加急',
    ]);
    // The left row of A: a text sphere read as a number, empty and unreadable values empty.
    expect(['I3', 'J3', 'K3', 'N3', 'R3'].map((a) => sheet.getCell(a).value ?? '')).toEqual([
      '-2.50',
      '',
      '',
      '',
      '',
    ]);
    // An eye not ordered has empty values; the ordered one is signed.
    expect([sheet.getCell('I4').value ?? '', sheet.getCell('I5').value]).toEqual(['', '-1.00']);
    expect(sheet.getCell('I6').value).toBe('+3.00');
  });

  it('merges B to G over the two rows of each order, never A', async () => {
    const sheet = await roundTrip(ORDERS);
    const merges = (sheet.model as unknown as { merges: string[] }).merges;
    expect([...merges].sort()).toEqual(
      ['B2:B3', 'B4:B5', 'B6:B7', 'C2:C3', 'C4:C5', 'C6:C7', 'D2:D3', 'D4:D5', 'D6:D7']
        .concat(['E2:E3', 'E4:E5', 'E6:E7', 'F2:F3', 'F4:F5', 'F6:F7', 'G2:G3', 'G4:G5', 'G6:G7'])
        .sort(),
    );
  });

  it('writes the bold grey header and centres every cell, merged ones included', async () => {
    const sheet = await roundTrip(ORDERS);
    expect(values(sheet, 1)).toEqual(WORKBOOK_COLUMNS.map((c) => c.header));
    for (let c = 1; c <= 18; c++) {
      const head = sheet.getCell(1, c);
      expect(head.font?.bold).toBe(true);
      expect(head.fill).toMatchObject({ pattern: 'solid', fgColor: { argb: HEADER_FILL } });
      for (let r = 1; r <= 7; r++) {
        expect(sheet.getCell(r, c).alignment).toMatchObject({
          horizontal: 'center',
          vertical: 'middle',
        });
      }
    }
  });

  it('writes every column width into the sheet XML', async () => {
    expect(await writtenColumnWidths(buildCustomWorkbook(ExcelJS, ORDERS))).toEqual([
      12, 8, 30, 15, 20, 50, 15, 8, 10, 10, 10, 10, 10, 10, 10, 10, 50, 40,
    ]);
  });
});
