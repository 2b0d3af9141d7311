import type * as ExcelJSModule from 'exceljs';
import type {
  PartnerEyeKey,
  PartnerEyePrefix,
  PartnerEyeSuffix,
  PartnerOrder,
} from '@/api/order/tiantong';
import { setColumnWidths } from '../../shared/workbookColumns';
import { isNormalSeries, LENS_TYPE_EXPORT_NAMES, TIANTONG_DEFAULTS } from '../standardParams';

type ExcelJS = typeof ExcelJSModule;
export type Workbook = ExcelJSModule.Workbook;

export const SHEET_NAME = '订单信息';
export const UNKNOWN_INSTITUTION = '未知机构';
export const HEADER_FILL = 'FFD3D3D3';
/** First row of the order lines; rows 1–3 are the manufacturer's template head. */
export const FIRST_DATA_ROW = 4;

/** What a column writes for one eye of one order. */
type Source =
  | { order: 'customerName' | 'gender' | 'age' }
  | { eyeSide: true }
  | { lensType: true }
  | { eye: PartnerEyeSuffix; normalDefault?: string }
  | { empty: true };

/** The 18 columns of the import template; "\n" breaks a header into its two lines. */
export const PARTNER_COLUMNS: readonly { header: string; source: Source }[] = [
  { header: '患者', source: { order: 'customerName' } },
  { header: '性别', source: { order: 'gender' } },
  { header: '年龄', source: { order: 'age' } },
  { header: '眼别', source: { eyeSide: true } },
  { header: '镜片类型', source: { lensType: true } },
  { header: '配适弧\n（AC）', source: { eye: 'Ac' } },
  { header: '降幅\n（D）', source: { eye: 'Reduction' } },
  { header: '直径\n（DIAM）', source: { eye: 'Diameter' } },
  { header: '环曲量\n（T）', source: { eye: 'Toric' } },
  { header: 'Jessen \nFactor', source: { eye: 'Jessen', normalDefault: TIANTONG_DEFAULTS.jessen } },
  { header: '光学区直径\n（OZD）', source: { eye: 'Ozd', normalDefault: '6.0' } },
  { header: '反转弧宽度\n（RCW）', source: { eye: 'Rcw' } },
  { header: '反转弧曲率\n（RCR）', source: { eye: 'Rcr' } },
  { header: '△AC\n（AC1-AC2差值）', source: { eye: 'DeltaAc' } },
  { header: '周边弧宽度\n（PCW）', source: { eye: 'Pcw', normalDefault: TIANTONG_DEFAULTS.pcw } },
  { header: '周边弧曲率\n（PCR）', source: { eye: 'Pcr' } },
  // The manufacturer fills in the flat K itself: the column stays empty whatever is stored.
  { header: '平K', source: { empty: true } },
  { header: '中心厚度\nCT', source: { eye: 'Ct', normalDefault: TIANTONG_DEFAULTS.ct } },
];

/** Twice the longest header line plus 4. */
export function columnWidth(header: string): number {
  return 2 * Math.max(...header.split('\n').map((line) => line.length)) + 4;
}

const COLUMN_WIDTHS = PARTNER_COLUMNS.map((c) => columnWidth(c.header));

const PLAIN_DECIMAL = /^[+-]?\d*\.?\d+$/;

/** Absent → empty; a plain decimal gets exactly two decimals; any other text stays as it is. */
export function formatValue(value: unknown): string {
  if (value === undefined || value === null) return '';
  const text = String(value).trim();
  return PLAIN_DECIMAL.test(text) ? Number(text).toFixed(2) : text;
}

const isEmpty = (value: unknown) =>
  value === undefined || value === null || String(value).trim() === '';

type CellValue = string | number | null;

/** What one column writes for one eye; the eye's lens type is read once per row. */
type ColumnReader = (order: PartnerOrder, lensType: string, normal: boolean) => CellValue;

function columnReader(prefix: PartnerEyePrefix, source: Source): ColumnReader {
  if ('order' in source) return (order) => order[source.order] ?? null;
  if ('eyeSide' in source) {
    const side = prefix === 'rightEye' ? 'OD' : 'OS';
    return () => side;
  }
  if ('empty' in source) return () => null;
  if ('lensType' in source) {
    return (_, lensType) => (lensType ? (LENS_TYPE_EXPORT_NAMES[lensType] ?? lensType) : '');
  }
  const key: PartnerEyeKey = `${prefix}${source.eye}`;
  const { normalDefault } = source;
  return (order, _, normal) => {
    const value = order[key];
    if (normalDefault && normal && isEmpty(value)) return normalDefault;
    return formatValue(value);
  };
}

// The readers of every column for each eye, made once rather than per row and cell.
const READERS: Record<PartnerEyePrefix, readonly ColumnReader[]> = {
  rightEye: PARTNER_COLUMNS.map((c) => columnReader('rightEye', c.source)),
  leftEye: PARTNER_COLUMNS.map((c) => columnReader('leftEye', c.source)),
};

/** One row per ordered eye, right eye first. */
export function orderRows(order: PartnerOrder): CellValue[][] {
  const eyes: PartnerEyePrefix[] = [];
  if (order.hasRightEye === 1) eyes.push('rightEye');
  if (order.hasLeftEye === 1) eyes.push('leftEye');
  return eyes.map((prefix) => {
    const lensType = order[`${prefix}LensType`] ?? '';
    const normal = isNormalSeries(lensType);
    return READERS[prefix].map((read) => {
      const value = read(order, lensType, normal);
      // An empty value leaves the cell empty rather than holding an empty text.
      return value === '' ? null : value;
    });
  });
}

export interface InstitutionGroup {
  /** The institution as the orders carry it; "未知机构" for an empty one. */
  institution: string;
  orders: PartnerOrder[];
}

/** Groups in the order of their first order; orders keep their order within a group. */
export function groupByInstitution(orders: readonly PartnerOrder[]): InstitutionGroup[] {
  const groups = new Map<string, PartnerOrder[]>();
  for (const order of orders) {
    const institution = order.fittingInstitution || UNKNOWN_INSTITUTION;
    const members = groups.get(institution);
    if (members) members.push(order);
    else groups.set(institution, [order]);
  }
  return [...groups].map(([institution, members]) => ({ institution, orders: members }));
}

// Styles are shared by every cell that carries them: no object is made per cell.
const BOLD: Partial<ExcelJSModule.Font> = Object.freeze({ bold: true });
const HEADER_ALIGNMENT: Partial<ExcelJSModule.Alignment> = Object.freeze({
  horizontal: 'center',
  vertical: 'middle',
  wrapText: true,
});
const HEADER_FILL_STYLE: ExcelJSModule.Fill = Object.freeze({
  type: 'pattern',
  pattern: 'solid',
  fgColor: { argb: HEADER_FILL },
});

/**
 * The import workbook of one fitting institution. B1 holds the institution exactly as given.
 * The ExcelJS module is passed in so the browser loads it only when exporting.
 */
export function buildInstitutionWorkbook(
  excel: ExcelJS,
  institution: string,
  orders: readonly PartnerOrder[],
): Workbook {
  const workbook = new excel.Workbook();
  const sheet = workbook.addWorksheet(SHEET_NAME);
  const first = orders[0] ?? {};
  const head: [string, ExcelJSModule.CellValue][] = [
    ['A1', '验配机构'],
    ['B1', institution],
    ['F1', '直发验配机构'],
    ['G1', first.directFitting ?? ''],
    ['J1', '需要护理包'],
    ['K1', first.carePackage ?? ''],
    ['A2', '导入前请删除患者为空的行'],
  ];
  for (const [ref, value] of head) sheet.getCell(ref).value = value;
  for (const ref of ['A1', 'F1', 'J1']) sheet.getCell(ref).font = BOLD;

  const header = sheet.getRow(3);
  header.values = PARTNER_COLUMNS.map((c) => c.header);
  for (let c = 1; c <= PARTNER_COLUMNS.length; c++) {
    const cell = header.getCell(c);
    cell.font = BOLD;
    cell.alignment = HEADER_ALIGNMENT;
    cell.fill = HEADER_FILL_STYLE;
  }
  for (const order of orders) {
    for (const values of orderRows(order)) sheet.addRow(values);
  }
  setColumnWidths(sheet, COLUMN_WIDTHS);
  return workbook;
}

/**
 * An institution name as a file or zip entry name: path separators, "..", control characters
 * and the characters Windows forbids become "_"; leading and trailing dots and blanks go.
 */
export function safeName(name: string): string {
  const replaced = name
    .replace(/\.\./g, '_')
    // eslint-disable-next-line no-control-regex
    .replace(/[\u0000-\u001f\u007f<>:"/\\|?*]/g, '_')
    .replace(/^[\s.]+|[\s.]+$/g, '');
  return replaced || UNKNOWN_INSTITUTION;
}

export interface PartnerWorkbookFile {
  institution: string;
  fileName: string;
  workbook: Workbook;
}

/**
 * One workbook per fitting institution, named "{institution}_{date}.xlsx" with a safe name;
 * institutions whose safe names coincide are told apart by a counter.
 */
export function buildPartnerWorkbooks(
  excel: ExcelJS,
  orders: readonly PartnerOrder[],
  date: string,
): PartnerWorkbookFile[] {
  const used = new Set<string>();
  return groupByInstitution(orders).map(({ institution, orders: members }) => {
    const base = safeName(institution);
    let fileName = `${base}_${date}.xlsx`;
    for (let n = 2; used.has(fileName.toLowerCase()); n++) fileName = `${base}(${n})_${date}.xlsx`;
    used.add(fileName.toLowerCase());
    return {
      institution,
      fileName,
      workbook: buildInstitutionWorkbook(excel, institution, members),
    };
  });
}
