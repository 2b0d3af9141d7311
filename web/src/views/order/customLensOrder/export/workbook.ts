import type * as ExcelJSModule from 'exceljs';
import type { CustomOrder } from '@/api/order/custom';
import type { ExcelJS } from '../../shared/excel';
import { setColumnWidths } from '../../shared/workbookColumns';
import { signedCell } from '../signed';

export const SHEET_NAME = '联营下单';
export const HEADER_FILL = 'FFD3D3D3';

type Cell = string | number | null;
type Eye = 'right' | 'left';

/** Header, width and the value each of the two rows of an order takes, in workbook order. */
interface Column {
  header: string;
  width: number;
  value: (order: CustomOrder, eye: Eye, first: { date: string; serial: number }) => Cell;
}

const delivered = (v: unknown): Cell => (typeof v === 'number' || typeof v === 'string' ? v : null);

/** Columns B–G belong to the order and are merged over its two rows. */
const orderValue =
  (pick: (o: CustomOrder) => unknown): Column['value'] =>
  (o, eye) =>
    eye === 'right' ? delivered(pick(o)) : null;

const eyeValue =
  (suffix: string, format: (v: unknown) => Cell = delivered): Column['value'] =>
  (o, eye) =>
    format(o[`${eye}Eye${suffix}` as keyof CustomOrder]);

export const WORKBOOK_COLUMNS: readonly Column[] = [
  { header: '日期', width: 12, value: (_o, eye, f) => (eye === 'right' ? f.date : null) },
  { header: '序号', width: 8, value: (_o, eye, f) => (eye === 'right' ? f.serial : null) },
  { header: '品名', width: 30, value: orderValue((o) => o.productName) },
  { header: '系列', width: 15, value: orderValue((o) => o.productSeries) },
  { header: '加盟店', width: 20, value: orderValue((o) => o.deptName) },
  { header: '地址', width: 50, value: orderValue((o) => o.shippingAddress) },
  { header: '手机', width: 15, value: orderValue((o) => o.phone) },
  { header: '眼别', width: 8, value: (_o, eye) => (eye === 'right' ? 'R' : 'L') },
  { header: '球镜', width: 10, value: eyeValue('Sphere', signedCell) },
  { header: '柱镜', width: 10, value: eyeValue('Cylinder', signedCell) },
  { header: '轴向', width: 10, value: eyeValue('Axis') },
  { header: '瞳距', width: 10, value: eyeValue('Pd') },
  { header: '瞳高', width: 10, value: eyeValue('Ph') },
  { header: 'ADD', width: 10, value: eyeValue('Add', signedCell) },
  { header: '通道', width: 10, value: eyeValue('Channel') },
  { header: '棱镜', width: 10, value: eyeValue('Prism') },
  { header: '其他参数', width: 50, value: eyeValue('Param') },
  { header: '备注', width: 40, value: orderValue((o) => o.notes) },
];

/** First and last column of the order cells (B–G), each merged over the order's two rows. */
const MERGED = [2, 7] as const;

// One style object of each kind, shared by every column and cell that carries it: ExcelJS
// then resolves each kind once when writing instead of once per cell.
const CENTRED: Partial<ExcelJSModule.Alignment> = { horizontal: 'center', vertical: 'middle' };
const CELL_STYLE: Partial<ExcelJSModule.Style> = { alignment: CENTRED };
const HEADER_STYLE: Partial<ExcelJSModule.Style> = {
  alignment: CENTRED,
  font: { bold: true },
  fill: { type: 'pattern', pattern: 'solid', fgColor: { argb: HEADER_FILL } },
};

/**
 * Merges cells B–G of each order over its two rows, given the order's first row. ExcelJS checks
 * every new merge against all the merges the sheet holds, which takes minutes at a few thousand
 * orders; the orders' merges cannot overlap, so each order's are made against an empty merge
 * index and then added to the sheet's own.
 */
function mergeOrderCells(sheet: ExcelJSModule.Worksheet, firstRows: readonly number[]): void {
  const index = sheet as unknown as { _merges: Record<string, unknown> };
  const merges = index._merges;
  try {
    for (const row of firstRows) {
      index._merges = {};
      for (let c = MERGED[0]; c <= MERGED[1]; c++) sheet.mergeCells(row, c, row + 1, c);
      Object.assign(merges, index._merges);
    }
  } finally {
    index._merges = merges;
  }
}

/** The order's date: its time text before the first blank. */
export function orderDate(order: CustomOrder): string {
  const time = order.createTime ?? '';
  const blank = time.indexOf(' ');
  return blank < 0 ? time : time.slice(0, blank);
}

/** Orders grouped by date, dates in order of first appearance, each order with its serial. */
export function dateGroups(orders: readonly CustomOrder[]) {
  const groups = new Map<string, CustomOrder[]>();
  for (const o of orders) {
    const date = orderDate(o);
    const group = groups.get(date);
    if (group) group.push(o);
    else groups.set(date, [o]);
  }
  return [...groups].flatMap(([date, group]) =>
    group.map((order, i) => ({ order, date, serial: i + 1 })),
  );
}

/**
 * The joint-ordering workbook: two rows per order, right eye then left, grouped and numbered
 * by date. Every cell is centred through its column's style. The ExcelJS module is passed in
 * so the browser loads it only when exporting.
 */
export function buildCustomWorkbook(
  excel: ExcelJS,
  orders: readonly CustomOrder[],
): ExcelJSModule.Workbook {
  const workbook = new excel.Workbook();
  const sheet = workbook.addWorksheet(SHEET_NAME);
  sheet.columns = WORKBOOK_COLUMNS.map((c) => ({ header: c.header, style: CELL_STYLE }));
  sheet.getRow(1).eachCell((cell) => {
    cell.style = HEADER_STYLE;
  });

  const firstRows: number[] = [];
  for (const { order, date, serial } of dateGroups(orders)) {
    const first = { date, serial };
    for (const eye of ['right', 'left'] as const) {
      const row = sheet.addRow(WORKBOOK_COLUMNS.map((c) => c.value(order, eye, first)));
      for (let c = 1; c <= WORKBOOK_COLUMNS.length; c++) row.getCell(c).style = CELL_STYLE;
      if (eye === 'right') firstRows.push(row.number);
    }
  }
  mergeOrderCells(sheet, firstRows);
  setColumnWidths(
    sheet,
    WORKBOOK_COLUMNS.map((c) => c.width),
  );
  return workbook;
}
