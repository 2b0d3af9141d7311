// The printed order sheet: one A4 page per order, the same for the three order kinds. Each
// kind builds its sheet from its detail view's own item lists and formatters, so a value is
// printed exactly as the detail shows it.

/** The hospital group whose name heads every sheet. */
export const GROUP_NAME = '岚溪眼科';

export interface SheetItem {
  label: string;
  value: string;
}

/** One group of the detail view (a card, a description list, one eye). */
export interface SheetGroup {
  title: string;
  items: SheetItem[];
}

export interface OrderSheet {
  /** The order kind, e.g. "OK镜订单". */
  kind: string;
  orderId: string;
  /** The product, then the design, series or lens type as the kind calls it. */
  product: SheetItem;
  design: SheetItem;
  /** The status text of the detail view. */
  status: string;
  /** Printed under the status whenever it is not null. */
  rejectReason: string | null;
  /** The shipment as the list shows it, printed when the order was shipped. */
  shipment: string | null;
  /** The ordering store and the order's time, under the labels of the kind's detail. */
  store: SheetItem;
  createTime: SheetItem;
  /** Patient and contact first, then the lens parameters in the detail's grouping. */
  groups: SheetGroup[];
  /** The order's files: the kind as label, the name (and note) as value. */
  attachments?: SheetItem[];
  /** The first topography map, printed on a page of its own. */
  map?: { name: string; src: string };
}

/** Fields every sheet prints in its head; a kind leaves them out of its detail groups. */
export const HEAD_KEYS: readonly string[] = [
  'orderId',
  'orderStatus',
  'deptName',
  'createTime',
  'rejectReason',
];

export function withoutHeadFields<T extends { key: string }>(items: readonly T[]): T[] {
  return items.filter((i) => !HEAD_KEYS.includes(i.key));
}

/** Long values take a whole row of the sheet. */
export function isWide(item: SheetItem): boolean {
  return [...item.value].length > 18;
}

export function pageLabel(page: number, pages: number): string {
  return `第 ${page} 页 / 共 ${pages} 页`;
}

const pad = (n: number) => String(n).padStart(2, '0');

/** The printing time in the local time of the store: "YYYY-MM-DD HH:mm". */
export function printedAtText(date: Date): string {
  return (
    `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ` +
    `${pad(date.getHours())}:${pad(date.getMinutes())}`
  );
}
