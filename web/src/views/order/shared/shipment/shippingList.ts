// The maker's shipping list (a workbook or a CSV file): its columns mapped to the four fields,
// its lines read and checked here (missing values, bad dates, an order twice), the rest judged
// by the server's check, and the good lines handed to one all-or-nothing call.
import type { ShipItem, ShipVerdict } from '@/api/order/shipments';

export type ShippingField = 'orderId' | 'courier' | 'trackingNo' | 'shippedDate';

export const SHIPPING_FIELDS: readonly { key: ShippingField; label: string }[] = [
  { key: 'orderId', label: '订单号' },
  { key: 'courier', label: '快递公司' },
  { key: 'trackingNo', label: '快递单号' },
  { key: 'shippedDate', label: '发货日期' },
];

/** A cell as read from a workbook or a CSV file. */
export type Cell = string | number | boolean | Date | null | undefined;

/** A data row of the sheet with its row number in the file (the header is row 1 or later). */
export interface SheetRow {
  line: number;
  cells: Cell[];
}

export interface Sheet {
  headers: string[];
  rows: SheetRow[];
}

/** The column of each field (an index into the headers); a field not mapped is undefined. */
export type ColumnMap = Partial<Record<ShippingField, number>>;

/** The rows of a CSV text (RFC 4180: quoted fields, doubled quotes, CRLF or LF, a leading BOM). */
export function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = '';
  let quoted = false;
  let i = text.startsWith('\uFEFF') ? 1 : 0;
  for (; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        field += '"';
        i++;
      } else if (c === '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === ',') {
      row.push(field);
      field = '';
    } else if (c === '\n' || c === '\r') {
      if (c === '\r' && text[i + 1] === '\n') i++;
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
    } else {
      field += c;
    }
  }
  if (field !== '' || row.length > 0) {
    row.push(field);
    rows.push(row);
  }
  return rows;
}

/** A workbook cell's value as a plain cell: rich text, hyperlinks and formulas give their text. */
export function cellValue(value: unknown): Cell {
  if (value === null || value === undefined) return undefined;
  if (
    typeof value === 'string' ||
    typeof value === 'number' ||
    typeof value === 'boolean' ||
    value instanceof Date
  ) {
    return value;
  }
  if (typeof value === 'object') {
    const v = value as { richText?: { text: string }[]; text?: unknown; result?: unknown };
    if (Array.isArray(v.richText)) return v.richText.map((r) => r.text).join('');
    if (v.result !== undefined) return cellValue(v.result);
    if (v.text !== undefined) return cellValue(v.text);
  }
  return String(value);
}

function isEmpty(cell: Cell): boolean {
  return cell === undefined || cell === null || String(cell).trim() === '';
}

/** The sheet of a table: its first non-empty row names the columns; empty rows are left out. */
export function sheetOf(table: readonly Cell[][]): Sheet {
  const head = table.findIndex((r) => r.some((c) => !isEmpty(c)));
  if (head < 0) return { headers: [], rows: [] };
  const headers = table[head].map((c) => cellText(c));
  const rows: SheetRow[] = [];
  for (let i = head + 1; i < table.length; i++) {
    if (table[i].some((c) => !isEmpty(c))) rows.push({ line: i + 1, cells: table[i] });
  }
  return { headers, rows };
}

export function cellText(cell: Cell): string {
  if (cell === undefined || cell === null) return '';
  if (cell instanceof Date) return dateText(cell) ?? '';
  return String(cell).trim();
}

// Header words of each field, most specific first; the tracking number is looked for first so
// that "快递单号" is not taken for the order number.
const HEADER_WORDS: readonly [ShippingField, RegExp][] = [
  ['trackingNo', /快递单号|运单号|物流单号|运单编号|tracking/i],
  ['orderId', /订单号|订单编号|order/i],
  ['courier', /快递公司|物流公司|承运|快递|courier/i],
  ['shippedDate', /发货日期|发货时间|日期|date/i],
];

/**
 * The columns of the fields: the header names remembered for the kind where the sheet has
 * them, else the first header whose words name the field; each column serves one field.
 */
export function guessColumns(
  headers: readonly string[],
  remembered?: Partial<Record<ShippingField, string>> | null,
): ColumnMap {
  const map: ColumnMap = {};
  const taken = new Set<number>();
  const take = (field: ShippingField, index: number) => {
    if (index < 0 || taken.has(index) || map[field] !== undefined) return;
    map[field] = index;
    taken.add(index);
  };
  for (const { key } of SHIPPING_FIELDS) {
    const name = remembered?.[key];
    if (name) take(key, headers.indexOf(name));
  }
  for (const [field, words] of HEADER_WORDS) {
    take(
      field,
      headers.findIndex((h, i) => !taken.has(i) && words.test(h)),
    );
  }
  return map;
}

/** The header names of a mapping, to remember for the kind. */
export function columnNames(
  headers: readonly string[],
  map: ColumnMap,
): Partial<Record<ShippingField, string>> {
  const names: Partial<Record<ShippingField, string>> = {};
  for (const { key } of SHIPPING_FIELDS) {
    const index = map[key];
    if (index !== undefined && headers[index] !== undefined) names[key] = headers[index];
  }
  return names;
}

function pad(n: number): string {
  return String(n).padStart(2, '0');
}

function calendarDate(year: number, month: number, day: number): string | null {
  const d = new Date(Date.UTC(year, month - 1, day));
  if (d.getUTCFullYear() !== year || d.getUTCMonth() !== month - 1 || d.getUTCDate() !== day) {
    return null;
  }
  return `${year}-${pad(month)}-${pad(day)}`;
}

// Workbook dates carry the day as UTC midnight; serial numbers count days from 1899-12-30.
const EXCEL_EPOCH = Date.UTC(1899, 11, 30);
const DAY_MS = 86_400_000;

/**
 * A shipped date as "YYYY-MM-DD" from a workbook date, an Excel day number, or a text such as
 * 2027-01-05, 2027/1/5, 2027.1.5, 2027年1月5日 or 20270105 (a time after it is ignored); null
 * when it names no calendar day.
 */
export function dateText(cell: Cell): string | null {
  if (cell instanceof Date) {
    if (Number.isNaN(cell.getTime())) return null;
    return calendarDate(cell.getUTCFullYear(), cell.getUTCMonth() + 1, cell.getUTCDate());
  }
  if (typeof cell === 'number') {
    if (!Number.isInteger(cell) || cell < 1 || cell > 2_958_465) return null;
    return dateText(new Date(EXCEL_EPOCH + cell * DAY_MS));
  }
  const text = cellText(cell);
  const parts =
    /^(\d{4})[-/.年](\d{1,2})[-/.月](\d{1,2})日?(?:[ T].*)?$/.exec(text) ??
    /^(\d{4})(\d{2})(\d{2})$/.exec(text);
  if (!parts) return null;
  return calendarDate(Number(parts[1]), Number(parts[2]), Number(parts[3]));
}

/** What the preview makes of a line. */
export type Verdict =
  'ship' | 'correct' | 'unknown' | 'notShippable' | 'duplicate' | 'badDate' | 'incomplete';

export const VERDICT_TEXT: Record<Verdict, string> = {
  ship: '可发货',
  correct: '更正发货信息',
  unknown: '订单号不存在',
  notShippable: '不能发货',
  duplicate: '重复',
  badDate: '日期无效',
  incomplete: '信息不全',
};

export interface ShippingLine {
  /** Row number in the file. */
  line: number;
  orderId: string;
  courier: string;
  trackingNo: string;
  /** As written in the file. */
  dateWritten: string;
  /** "YYYY-MM-DD", or empty when the date is bad. */
  shippedDate: string;
  verdict: Verdict;
  reason: string;
  id?: number;
}

/**
 * The lines of the sheet under the mapping, with the checks made here: every field present,
 * a calendar date not after `today`, an order number not already on an earlier line. The lines
 * that pass wait for the server's verdict as `ship`.
 */
export function readLines(sheet: Sheet, map: ColumnMap, today: string): ShippingLine[] {
  const at = (row: SheetRow, field: ShippingField): Cell => {
    const index = map[field];
    return index === undefined ? undefined : row.cells[index];
  };
  const first = new Map<string, number>();
  return sheet.rows.map((row) => {
    const line: ShippingLine = {
      line: row.line,
      orderId: cellText(at(row, 'orderId')),
      courier: cellText(at(row, 'courier')),
      trackingNo: cellText(at(row, 'trackingNo')),
      dateWritten: cellText(at(row, 'shippedDate')),
      shippedDate: dateText(at(row, 'shippedDate')) ?? '',
      verdict: 'ship',
      reason: '',
    };
    const missing = SHIPPING_FIELDS.filter(
      (f) => (f.key === 'shippedDate' ? line.dateWritten : line[f.key]) === '',
    );
    if (missing.length > 0) {
      line.verdict = 'incomplete';
      line.reason = `缺少${missing.map((f) => f.label).join('、')}`;
    } else if (first.has(line.orderId)) {
      line.verdict = 'duplicate';
      line.reason = `与第 ${first.get(line.orderId)} 行的订单号相同`;
    } else if (!line.shippedDate) {
      line.verdict = 'badDate';
      line.reason = `发货日期「${line.dateWritten}」无效`;
    } else if (line.shippedDate > today) {
      line.verdict = 'badDate';
      line.reason = '发货日期晚于今天';
    }
    if (line.orderId && !first.has(line.orderId)) first.set(line.orderId, line.line);
    return line;
  });
}

/** The lines the server is asked about: those the checks here let through, in order. */
export function linesToCheck(lines: readonly ShippingLine[]): ShippingLine[] {
  return lines.filter((l) => l.verdict === 'ship');
}

export function itemOf(line: ShippingLine): ShipItem {
  const item: ShipItem = {
    courier: line.courier,
    trackingNo: line.trackingNo,
    shippedDate: line.shippedDate,
  };
  if (line.id !== undefined) item.id = line.id;
  else item.orderId = line.orderId;
  return item;
}

/** Takes the server's verdicts on `checked` (the lines asked about, answers in their order). */
export function takeVerdicts(checked: readonly ShippingLine[], verdicts: readonly ShipVerdict[]) {
  checked.forEach((line, i) => {
    const verdict = verdicts[i];
    if (!verdict) return;
    if (verdict.id !== null) line.id = verdict.id;
    if (!verdict.refusal) {
      line.verdict = verdict.corrects ? 'correct' : 'ship';
      return;
    }
    line.verdict = verdict.id === null ? 'unknown' : 'notShippable';
    line.reason = verdict.refusal;
  });
}

/** How many lines got each verdict. */
export function tally(lines: readonly ShippingLine[]): Record<Verdict, number> {
  const counts = Object.fromEntries(
    (Object.keys(VERDICT_TEXT) as Verdict[]).map((v) => [v, 0]),
  ) as Record<Verdict, number>;
  for (const line of lines) counts[line.verdict]++;
  return counts;
}

/** The lines to apply: the good ones, by the keys the check found. */
export function goodItems(lines: readonly ShippingLine[]): ShipItem[] {
  return lines.filter((l) => l.verdict === 'ship' || l.verdict === 'correct').map(itemOf);
}
