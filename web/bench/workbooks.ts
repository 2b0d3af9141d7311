import ExcelJS from 'exceljs';
import type { CustomOrder } from '@/api/order/custom';
import { EYE_FIELD_SUFFIXES } from '@/api/order/custom';
import { OKGLASS_LENS_FIELDS, type OkglassOrder } from '@/api/order/okglass';
import { PARTNER_EYE_SUFFIXES, type PartnerOrder } from '@/api/order/tiantong';
import { buildCustomWorkbook } from '@/views/order/customLensOrder/export/workbook';
import { buildOkglassWorkbook } from '@/views/order/okglassOrder/export/workbook';
import { buildPartnerWorkbooks } from '@/views/order/tiantongOrder/export/workbook';
import { compare } from './harness';

const ROWS = 10_000;
const time = (i: number) =>
  `2026-12-${String(1 + (i % 28)).padStart(2, '0')} 09:${String(i % 60).padStart(2, '0')}:00`;
const customer = (i: number) => `客户${Math.floor(i / 2)}`;

const okglassOrders: OkglassOrder[] = Array.from({ length: ROWS }, (_, i) => ({
  orderId: `OK${100000 + i}`,
  shippingAddress: `浙江省杭州市西湖区文三路${i % 500}号`,
  contactPerson: '王店长',
  phone: '13800001111',
  createTime: time(i),
  orderType: (['afd', 'high', 'norm'] as const)[i % 3],
  deptName: `${i % 7}店`,
  customerName: customer(i),
  age: 8 + (i % 10),
  eyeSide: i % 2 ? 'L' : 'R',
  ...Object.fromEntries(OKGLASS_LENS_FIELDS.map((f, k) => [f, ((i + k) % 40) / 4 - 5])),
  afdInfo: 'AFD 42.50',
  lensType: '标准',
  notes: i % 5 ? '' : '加急',
}));

// Both eyes per order: 5,000 orders are 10,000 sheet rows.
const partnerOrders: PartnerOrder[] = Array.from({ length: ROWS / 2 }, (_, i) => {
  const eye = (prefix: 'rightEye' | 'leftEye') =>
    Object.fromEntries(
      PARTNER_EYE_SUFFIXES.map((s, k) => [
        `${prefix}${s}`,
        s === 'LensType' ? (i % 3 ? 'VST' : 'CRT') : String(((i + k) % 30) / 4),
      ]),
    );
  return {
    id: i,
    customerName: customer(i * 2),
    gender: i % 2 ? '女' : '男',
    age: 9 + (i % 9),
    fittingInstitution: `验配中心${i % 4}`,
    directFitting: '是',
    carePackage: '否',
    hasRightEye: 1,
    hasLeftEye: 1,
    ...eye('rightEye'),
    ...eye('leftEye'),
  };
});

const customOrders: CustomOrder[] = Array.from({ length: ROWS / 2 }, (_, i) => {
  const eye = (prefix: 'rightEye' | 'leftEye') =>
    Object.fromEntries(
      EYE_FIELD_SUFFIXES.map((s, k) => [`${prefix}${s}`, s === 'Param' ? '无' : (i + k) % 12]),
    );
  return {
    orderId: `CU${100000 + i}`,
    productName: '1.60 非球面',
    productSeries: '明月',
    shippingAddress: `浙江省杭州市西湖区文三路${i % 500}号`,
    phone: '13800001111',
    deptName: `${i % 7}店`,
    customerName: customer(i * 2),
    createTime: time(i),
    notes: i % 5 ? '' : '加急',
    ...eye('rightEye'),
    ...eye('leftEye'),
  };
});

type Values = { name: string; rows: [number, ExcelJS.CellValue[]][] };

/**
 * The values a built workbook holds, sheet by sheet and row by row; a cell merged into another
 * holds nothing of its own.
 */
function valuesOf(workbook: ExcelJS.Workbook): Values[] {
  return workbook.worksheets.map((sheet) => {
    const rows: [number, ExcelJS.CellValue[]][] = [];
    sheet.eachRow((row, r) => {
      const values: ExcelJS.CellValue[] = [];
      row.eachCell((cell, c) => {
        values[c - 1] = cell.type === ExcelJS.ValueType.Merge ? null : cell.value;
      });
      rows.push([r, values]);
    });
    return { name: sheet.name, rows };
  });
}

/** Bare ExcelJS: a workbook per sheet list holding the same values, no styles, widths or merges. */
function bareWorkbooks(books: readonly Values[][]): ExcelJS.Workbook[] {
  return books.map((sheets) => {
    const workbook = new ExcelJS.Workbook();
    for (const { name, rows } of sheets) {
      const sheet = workbook.addWorksheet(name);
      for (const [r, values] of rows) sheet.getRow(r).values = values;
    }
    return workbook;
  });
}

const written = async (books: readonly ExcelJS.Workbook[]) => {
  for (const book of books) await book.xlsx.writeBuffer();
};

/** Each builder, workbooks built and written to bytes, against bare ExcelJS writing its values. */
export default async function main() {
  const builders: [string, () => ExcelJS.Workbook[]][] = [
    ['OK-lens workbook', () => [buildOkglassWorkbook(ExcelJS, okglassOrders)]],
    [
      'Partner workbooks (4 institutions)',
      () => buildPartnerWorkbooks(ExcelJS, partnerOrders, '20261213').map((f) => f.workbook),
    ],
    ['Custom lens workbook', () => [buildCustomWorkbook(ExcelJS, customOrders)]],
  ];
  for (const [title, build] of builders) {
    const values = build().map(valuesOf);
    await compare(
      `${title}, ${ROWS.toLocaleString('en')} rows`,
      [
        { name: 'bare ExcelJS, same values', run: () => written(bareWorkbooks(values)) },
        { name: 'builder', run: () => written(build()) },
      ],
      { warmup: 1, runs: 5, clock: 'cpu' },
    );
  }
}
