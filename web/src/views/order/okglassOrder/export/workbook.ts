import type * as ExcelJSModule from 'exceljs';
import type { OkglassOrder } from '@/api/order/okglass';
import { designName } from '../okglassModel';
import { setColumnWidths } from '../../shared/workbookColumns';

type ExcelJS = typeof ExcelJSModule;
export type Workbook = ExcelJSModule.Workbook;

export const SHEET_NAME = '订单数据';

/** Header and record field of each column, in workbook order. */
export const WORKBOOK_COLUMNS: readonly [string, keyof OkglassOrder][] = [
  ['订单号', 'orderId'],
  ['收件地址', 'shippingAddress'],
  ['联系人', 'contactPerson'],
  ['联系电话', 'phone'],
  ['订单时间', 'createTime'],
  ['订单类型', 'orderType'],
  ['部门名称', 'deptName'],
  ['客户姓名', 'customerName'],
  ['年龄', 'age'],
  ['眼别', 'eyeSide'],
  ['球镜(SPH)', 'sphere'],
  ['柱镜(CYL)', 'cylinder'],
  ['轴位(AXIS)', 'axis'],
  ['水平曲率', 'horizontalCurvature'],
  ['垂直曲率', 'verticalCurvature'],
  ['角膜直径', 'cornealDiameter'],
  ['FK3mm', 'fk3Mm'],
  ['降幅', 'reduction'],
  ['定位弧', 'positioningArc'],
  ['订单直径', 'orderDiameter'],
  ['过矫量', 'overcorrection'],
  ['后顶点度数', 'backVertexPower'],
  ['环曲量', 'toricAmount'],
  ['OZD', 'ozd'],
  ['BCR', 'bcr'],
  ['RCW', 'rcw'],
  ['RCR', 'rcr'],
  ['ACW', 'acw'],
  ['ACR', 'acr'],
  ['ΔAC', 'deltaAc'],
  ['PCW', 'pcw'],
  ['PCR', 'pcr'],
  ['AFD信息', 'afdInfo'],
  ['镜片类型', 'lensType'],
  ['备注', 'notes'],
];

export const MAX_COLUMN_WIDTH = 70;
export const HEADER_FILL = 'FFD3D3D3';
export const GROUP_FILLS = ['FFFFFFFF', 'FFE6E6FA'] as const;

type CellValue = string | number | null;

function cellValue(order: OkglassOrder, key: keyof OkglassOrder): CellValue {
  if (key === 'orderType') return designName(order.orderType);
  const v = order[key];
  if (v === undefined || v === null) return null;
  return typeof v === 'number' || typeof v === 'string' ? v : String(v);
}

/** Characters a value takes as text; empty cells, empty texts and 0 take none. */
export function textLength(value: CellValue): number {
  if (value === null || value === '' || value === 0) return 0;
  return String(value).length;
}

function solid(argb: string): ExcelJSModule.Fill {
  return { type: 'pattern', pattern: 'solid', fgColor: { argb } };
}

// One style object per kind, shared by every row and cell that carries it: ExcelJS then
// resolves each kind once when writing instead of once per cell.
const HEADER_STYLE: Partial<ExcelJSModule.Style> = {
  fill: solid(HEADER_FILL),
  font: { bold: true },
};
const BAND_STYLES: readonly Partial<ExcelJSModule.Style>[] = GROUP_FILLS.map((argb) => ({
  fill: solid(argb),
}));

const customerOf = (o: OkglassOrder) => JSON.stringify([o.customerName ?? '', o.deptName ?? '']);

/**
 * The OK-lens workbook of the given orders, already in export order. The ExcelJS module is
 * passed in so the browser loads it only when exporting.
 */
export function buildOkglassWorkbook(excel: ExcelJS, orders: readonly OkglassOrder[]): Workbook {
  const workbook = new excel.Workbook();
  const sheet = workbook.addWorksheet(SHEET_NAME);
  const rows = orders.map((o) => WORKBOOK_COLUMNS.map(([, key]) => cellValue(o, key)));

  const header = sheet.addRow(WORKBOOK_COLUMNS.map(([title]) => title));
  header.eachCell((cell) => {
    cell.style = HEADER_STYLE;
  });

  let band = -1;
  let previous: string | undefined;
  rows.forEach((values, i) => {
    const customer = customerOf(orders[i]);
    if (customer !== previous) band++;
    previous = customer;
    const row = sheet.addRow(values);
    // The row format carries the band across the whole sheet row; each cell repeats it.
    const style = BAND_STYLES[band % 2];
    // ExcelJS's types leave out the row's style object, which it reads when writing.
    (row as ExcelJSModule.Row & { style: Partial<ExcelJSModule.Style> }).style = style;
    for (let c = 1; c <= WORKBOOK_COLUMNS.length; c++) row.getCell(c).style = style;
  });

  setColumnWidths(
    sheet,
    WORKBOOK_COLUMNS.map(([title], c) => {
      const longest = rows.reduce((m, r) => Math.max(m, textLength(r[c])), title.length);
      return Math.min(longest + 2, MAX_COLUMN_WIDTH);
    }),
  );
  return workbook;
}
