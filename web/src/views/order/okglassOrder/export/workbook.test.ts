import ExcelJS from 'exceljs';
import { describe, expect, it } from 'vitest';
import type { OkglassOrder } from '@/api/order/okglass';
import { exportOrder } from '../../shared/displayOrder';
import { writtenColumnWidths } from '../../shared/workbookXml.testing';
import { buildOkglassWorkbook, SHEET_NAME } from './workbook';

const order = (o: OkglassOrder): OkglassOrder => ({
  orderStatus: 'confirmed',
  deptName: '一店',
  orderType: 'afd',
  ...o,
});

/** Writes the workbook to .xlsx bytes and reads it back, as a spreadsheet program would. */
async function roundTrip(orders: OkglassOrder[]) {
  const bytes = await buildOkglassWorkbook(ExcelJS, orders).xlsx.writeBuffer();
  const back = new ExcelJS.Workbook();
  await back.xlsx.load(bytes as ArrayBuffer);
  const sheet = back.getWorksheet(SHEET_NAME);
  if (!sheet) throw new Error('sheet missing');
  return sheet;
}

const fillOf = (f: ExcelJS.Fill | undefined) =>
  f && f.type === 'pattern' ? `${f.pattern}:${f.fgColor?.argb}` : String(f);

describe('OK-lens workbook', () => {
  it('writes the 35 headers in bold on grey and the values as received', async () => {
    const sheet = await roundTrip([
      order({
        orderId: 'N1',
        orderType: 'norm',
        eyeSide: 'L',
        age: 12,
        reduction: -2.25,
        ozd: null,
        notes: '加急',
      }),
    ]);
    const header = sheet.getRow(1).values as unknown[];
    expect(header.slice(1)).toHaveLength(35);
    expect(header.slice(1, 7)).toEqual([
      '订单号',
      '收件地址',
      '联系人',
      '联系电话',
      '订单时间',
      '订单类型',
    ]);
    expect(header[35]).toBe('备注');
    expect(sheet.getCell('A1').font?.bold).toBe(true);
    expect(fillOf(sheet.getCell('AI1').fill)).toBe('solid:FFD3D3D3');

    const row = sheet.getRow(2);
    expect(row.getCell(1).value).toBe('N1');
    expect(row.getCell(6).value).toBe('标定');
    expect(row.getCell(9).value).toBe(12);
    expect(row.getCell(10).value).toBe('L');
    expect(row.getCell(18).value).toBe(-2.25);
    expect(row.getCell(24).value).toBeNull();
    expect(row.getCell(35).value).toBe('加急');
  });

  it.each([
    ['afd', 'AFD'],
    ['high', '高定'],
    ['norm', '标定'],
    ['trial', 'trial'],
  ])('design %s is written as %s', async (orderType, name) => {
    const sheet = await roundTrip([order({ orderType })]);
    expect(sheet.getCell('F2').value).toBe(name);
  });

  it('bands rows by customer group, white first, as row format and on every cell', async () => {
    // A's newest order is newer than B's: A-R, A-L white, B-L lavender, then A of store two.
    const orders = exportOrder([
      order({ orderId: 'BL', customerName: 'B', eyeSide: 'L', createTime: '2026-12-01 09:00:00' }),
      order({ orderId: 'AL', customerName: 'A', eyeSide: 'L', createTime: '2026-12-01 10:00:00' }),
      order({ orderId: 'AR', customerName: 'A', eyeSide: 'R', createTime: '2026-12-01 08:00:00' }),
      order({
        orderId: 'A2',
        customerName: 'A',
        deptName: '二店',
        createTime: '2026-12-01 07:00:00',
      }),
    ]);
    const sheet = await roundTrip(orders);
    const rows = [2, 3, 4, 5].map((r) => sheet.getRow(r));
    expect(rows.map((r) => r.getCell(1).value)).toEqual(['AR', 'AL', 'BL', 'A2']);
    expect(rows.map((r) => fillOf(r.fill))).toEqual([
      'solid:FFFFFFFF',
      'solid:FFFFFFFF',
      'solid:FFE6E6FA',
      'solid:FFFFFFFF',
    ]);
    // Empty cells carry the band too.
    expect(fillOf(rows[2].getCell(24).fill)).toBe('solid:FFE6E6FA');
    expect(fillOf(rows[2].getCell(35).fill)).toBe('solid:FFE6E6FA');
  });

  it('sizes columns by their longest text plus 2, capped at 70', async () => {
    const sheet = await roundTrip([
      order({ shippingAddress: '址'.repeat(100), ozd: 6.2, age: 0, orderId: 'N20261213001' }),
      order({ ozd: 5.5, contactPerson: '' }),
    ]);
    const width = (c: number) => sheet.getColumn(c).width;
    expect(width(2)).toBe(70); // 100-character address
    expect(width(24)).toBe(5); // "OZD" and "6.2"
    expect(width(1)).toBe(14); // "N20261213001"
    expect(width(3)).toBe(5); // only the header "联系人" counts
    expect(width(9)).toBe(4); // age 0 counts as empty; header "年龄"
    expect(width(30)).toBe(5); // "ΔAC"
  });

  it('writes every computed width to the file, the ExcelJS default 9 included', async () => {
    const orders = [
      order({
        orderId: 'N20261213001',
        deptName: '岚溪眼镜一号店',
        customerName: '欧阳小明同学甲',
      }),
      order({ orderId: 'N20261213002', sphere: -3.25, cylinder: -0.75 }),
    ];
    const widths = await writtenColumnWidths(buildOkglassWorkbook(ExcelJS, orders));
    expect(widths).toHaveLength(35);
    expect(widths.slice(0, 12)).toEqual([14, 6, 5, 6, 6, 6, 9, 9, 4, 4, 9, 9]);
    expect(widths.every((w) => typeof w === 'number' && w > 0)).toBe(true);
  });
});
