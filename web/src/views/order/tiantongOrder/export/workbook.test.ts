import ExcelJS from 'exceljs';
import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import type { PartnerOrder } from '@/api/order/tiantong';
import { writtenColumnWidths } from '../../shared/workbookXml.testing';
import { packWorkbooks } from './archive';
import {
  buildInstitutionWorkbook,
  buildPartnerWorkbooks,
  groupByInstitution,
  safeName,
  SHEET_NAME,
} from './workbook';

const order = (o: PartnerOrder): PartnerOrder => ({
  customerName: '许诺',
  gender: '女',
  age: 10,
  fittingInstitution: '杭州西湖加盟店',
  directFitting: '否',
  carePackage: '否',
  hasRightEye: 1,
  hasLeftEye: 0,
  rightEyeLensType: '优化常规片',
  rightEyeAc: '42.25',
  ...o,
});

async function bytesOf(orders: PartnerOrder[], institution = '杭州西湖加盟店') {
  const bytes = await buildInstitutionWorkbook(ExcelJS, institution, orders).xlsx.writeBuffer();
  return new Uint8Array(bytes);
}

/** The sheet as a spreadsheet program reads it back. */
async function roundTrip(orders: PartnerOrder[], institution?: string) {
  const back = new ExcelJS.Workbook();
  await back.xlsx.load((await bytesOf(orders, institution)).buffer as ArrayBuffer);
  const sheet = back.getWorksheet(SHEET_NAME);
  if (!sheet) throw new Error('sheet missing');
  return sheet;
}

const values = (sheet: ExcelJS.Worksheet, row: number) =>
  Array.from({ length: 18 }, (_, i) => sheet.getRow(row).getCell(i + 1).value);

describe('partner workbook', () => {
  it('writes the template head: institution, flags, the note and 18 styled headers', async () => {
    const sheet = await roundTrip([order({ directFitting: '是', carePackage: '否' })]);
    expect(['A1', 'B1', 'F1', 'G1', 'J1', 'K1', 'A2'].map((r) => sheet.getCell(r).value)).toEqual([
      '验配机构',
      '杭州西湖加盟店',
      '直发验配机构',
      '是',
      '需要护理包',
      '否',
      '导入前请删除患者为空的行',
    ]);
    expect(['A1', 'F1', 'J1'].map((r) => sheet.getCell(r).font?.bold)).toEqual([true, true, true]);
    expect(values(sheet, 3)).toEqual([
      '患者',
      '性别',
      '年龄',
      '眼别',
      '镜片类型',
      '配适弧\n（AC）',
      '降幅\n（D）',
      '直径\n（DIAM）',
      '环曲量\n（T）',
      'Jessen \nFactor',
      '光学区直径\n（OZD）',
      '反转弧宽度\n（RCW）',
      '反转弧曲率\n（RCR）',
      '△AC\n（AC1-AC2差值）',
      '周边弧宽度\n（PCW）',
      '周边弧曲率\n（PCR）',
      '平K',
      '中心厚度\nCT',
    ]);
    for (let c = 1; c <= 18; c++) {
      const cell = sheet.getRow(3).getCell(c);
      expect(cell.font?.bold).toBe(true);
      expect(cell.alignment).toMatchObject({
        horizontal: 'center',
        vertical: 'middle',
        wrapText: true,
      });
      expect(cell.fill).toMatchObject({
        type: 'pattern',
        pattern: 'solid',
        fgColor: { argb: 'FFD3D3D3' },
      });
    }
  });

  it('writes every column width, twice the longest header line plus 4, into the file', async () => {
    const workbook = buildInstitutionWorkbook(ExcelJS, '一店', [order({})]);
    expect(await writtenColumnWidths(workbook)).toEqual([
      8, 8, 8, 8, 12, 12, 10, 16, 10, 18, 14, 14, 14, 26, 14, 14, 8, 12,
    ]);
  });

  it('writes one row per ordered eye, right first, with export names and formatting', async () => {
    const sheet = await roundTrip([
      order({
        customerName: '甲',
        hasRightEye: 1,
        hasLeftEye: 1,
        rightEyeLensType: '优化常规片',
        rightEyeAc: '42.25',
        rightEyeReduction: '-2.5',
        rightEyeDiameter: '10.6',
        rightEyeOzd: ' 5.8 ',
        rightEyeJessen: '0.75',
        rightEyePcw: '0.4mm',
        rightEyeRcr: '+1档',
        rightEyeFlatK: '43.00',
        rightEyeCt: '.24',
        leftEyeLensType: '增强离焦环曲片',
        leftEyeAc: '41',
        leftEyeReduction: 'B0.50',
        leftEyeToric: '1.5',
        leftEyeDeltaAc: null,
      }),
      order({ customerName: '乙', hasRightEye: 0, hasLeftEye: 1, leftEyeLensType: '奇异片' }),
    ]);
    expect(values(sheet, 4)).toEqual([
      '甲',
      '女',
      10,
      'OD',
      '普通常规片',
      '42.25',
      '-2.50',
      '10.60',
      null,
      '0.75',
      '5.80',
      null,
      '+1档',
      null,
      '0.4mm',
      null,
      null,
      '0.24',
    ]);
    const left = values(sheet, 5);
    expect(left.slice(3, 9)).toEqual(['OS', '增强离焦片', '41.00', 'B0.50', null, '1.50']);
    expect(left[13]).toBeNull();
    // A type outside the export table is written unchanged.
    expect(values(sheet, 6).slice(0, 5)).toEqual(['乙', '女', 10, 'OS', '奇异片']);
    expect(sheet.rowCount).toBe(6);
  });

  it('fills the normal series defaults only into empty values, and never column Q', async () => {
    const sheet = await roundTrip([
      order({
        hasLeftEye: 1,
        rightEyeLensType: '普通常规片',
        rightEyeOzd: '6.0',
        rightEyeJessen: '  ',
        rightEyeFlatK: '42.00',
        leftEyeLensType: '普通环曲片',
        leftEyeJessen: '1.25',
        leftEyePcw: '-0.1mm',
        leftEyeCt: '0.22',
      }),
      order({ rightEyeLensType: '优化常规片' }),
    ]);
    const [right, left, optimized] = [4, 5, 6].map((r) => values(sheet, r));
    // J, K, O, Q, R
    const pick = (row: unknown[]) => [row[9], row[10], row[14], row[16], row[17]];
    expect(pick(right)).toEqual(['0.75', '6.00', '0.4mm', null, '0.24']);
    expect(pick(left)).toEqual(['1.25', '6.0', '-0.1mm', null, '0.22']);
    expect(pick(optimized)).toEqual([null, null, null, null, null]);
  });
});

describe('grouping and files', () => {
  const orders = [
    order({ id: 1, fittingInstitution: '二店' }),
    order({ id: 2, fittingInstitution: '' }),
    order({ id: 3, fittingInstitution: '一店' }),
    order({ id: 4, fittingInstitution: '二店' }),
    order({ id: 5, fittingInstitution: undefined }),
  ];

  it('groups by institution in first-seen order; an empty one is "未知机构"', () => {
    expect(
      groupByInstitution(orders).map((g) => [g.institution, g.orders.map((o) => o.id)]),
    ).toEqual([
      ['二店', [1, 4]],
      ['未知机构', [2, 5]],
      ['一店', [3]],
    ]);
  });

  it('downloads one institution as its workbook and several as one stored zip', async () => {
    const date = '2026-12-13';
    const write = async (list: PartnerOrder[]) =>
      Promise.all(
        buildPartnerWorkbooks(ExcelJS, list, date).map(async (f) => ({
          fileName: f.fileName,
          bytes: new Uint8Array(await f.workbook.xlsx.writeBuffer()),
        })),
      );

    const single = await packWorkbooks(JSZip, await write([orders[1]]), date);
    expect([single.name, single.type]).toEqual([
      '未知机构_2026-12-13.xlsx',
      'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
    ]);
    const b1 = new ExcelJS.Workbook();
    await b1.xlsx.load(single.bytes.buffer as ArrayBuffer);
    expect(b1.getWorksheet(SHEET_NAME)?.getCell('B1').value).toBe('未知机构');

    const several = await packWorkbooks(JSZip, await write(orders), date);
    expect([several.name, several.type]).toEqual([
      '朗安康天瞳订单_2026-12-13.zip',
      'application/zip',
    ]);
    const zip = await JSZip.loadAsync(several.bytes);
    expect(Object.keys(zip.files)).toEqual([
      '二店_2026-12-13.xlsx',
      '未知机构_2026-12-13.xlsx',
      '一店_2026-12-13.xlsx',
    ]);
    // Every local header names method 0 (stored).
    const view = new DataView(several.bytes.buffer, several.bytes.byteOffset);
    const methods: number[] = [];
    for (let at = 0; view.getUint32(at, true) === 0x04034b50;) {
      methods.push(view.getUint16(at + 8, true));
      const size = view.getUint32(at + 18, true);
      at += 30 + view.getUint16(at + 26, true) + view.getUint16(at + 28, true) + size;
    }
    expect(methods).toEqual([0, 0, 0]);
  });
});

describe('safe file names', () => {
  it.each([
    ['杭州西湖加盟店', '杭州西湖加盟店'],
    ['a/b', 'a_b'],
    ['a\\b', 'a_b'],
    ['../../evil', '____evil'],
    ['..', '_'],
    ['...', '_'],
    ['x\u0000y\u001fz\u007f', 'x_y_z_'],
    ['<>:"|?*', '_______'],
    ['  .店. ', '店'],
    ['', '未知机构'],
    ['. .', '未知机构'],
  ])('%j → %j', (name, safe) => {
    expect(safeName(name)).toBe(safe);
  });

  it('keeps institutions whose safe names coincide apart, and B1 keeps the real name', async () => {
    const files = buildPartnerWorkbooks(
      ExcelJS,
      [
        order({ fittingInstitution: 'a/b' }),
        order({ fittingInstitution: 'a:b' }),
        order({ fittingInstitution: 'A_B' }),
        order({ fittingInstitution: 'a_b(2)' }),
      ],
      '2026-12-13',
    );
    expect(files.map((f) => f.fileName)).toEqual([
      'a_b_2026-12-13.xlsx',
      'a_b(2)_2026-12-13.xlsx',
      'A_B(3)_2026-12-13.xlsx',
      'a_b(2)(2)_2026-12-13.xlsx',
    ]);
    expect(files.map((f) => f.workbook.getWorksheet(SHEET_NAME)?.getCell('B1').value)).toEqual([
      'a/b',
      'a:b',
      'A_B',
      'a_b(2)',
    ]);
  });
});
