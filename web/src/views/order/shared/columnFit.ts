// Which columns of an order list are drawn, and how wide, at the width its table has. Each
// list puts the selection, the order number, the row buttons, the status, the patient, the
// store and the time first, then the export state (for those who export), then its other
// columns in table order. The columns are taken in
// that order at their own widths while they fit. When one does not, the columns are drawn at
// their least widths (what their texts need) and taken on in the same order while they fit;
// the first that does not fit then ends the set, so a column is never drawn while one before it
// is left out. A left-out column's value stays in the order's detail.
import { computed, onBeforeUnmount, onMounted, ref, type Ref } from 'vue';

/** The selection column's width. */
export const SELECTION_WIDTH = 45;
/**
 * The order number column: 17 characters in bold on one line with the cell's padding (150 px
 * wraps it at any window width).
 */
export const NUMBER_WIDTH = 175;
/** The least width of a time column ("2027-01-03 08:30:00" with the cell's padding). */
export const TIME_LEAST = 170;
/** The least width of a status column (a tag of four characters: "驳回修改"). */
export const STATUS_LEAST = 110;
/** The least width of a patient's name column (up to four characters). */
export const NAME_LEAST = 100;

export interface FitColumn {
  key: string;
  /** The width the column is drawn at (its least width for a column that takes the rest). */
  width: number;
  /** The width its texts need, when narrower than `width`. */
  least?: number;
}

/** A kind's own column of a list: `store` marks its store column, `trailing` one drawn last. */
export interface ListColumn extends FitColumn {
  store?: boolean;
  trailing?: boolean;
}

/**
 * The drawn columns' widths by key in `available` pixels, `columns` given in priority order.
 */
export function fitColumns(columns: readonly FitColumn[], available: number): Map<string, number> {
  const take = (least: boolean) => {
    const drawn = new Map<string, number>();
    let used = 0;
    for (const column of columns) {
      const width = least ? (column.least ?? column.width) : column.width;
      if (used + width > available) break;
      used += width;
      drawn.set(column.key, width);
    }
    return drawn;
  };
  const full = take(false);
  return full.size === columns.length ? full : take(true);
}

/**
 * The drawn columns of the table inside `host`, worked out again whenever the host's width
 * changes (window, side menu). Until the host is measured every column is drawn at its width.
 */
export function useColumnFit(
  host: () => HTMLElement | undefined,
  columns: () => readonly FitColumn[],
): { shown: (key: string) => boolean; widthOf: (key: string) => number | undefined } {
  const width: Ref<number> = ref(Number.POSITIVE_INFINITY);
  let observer: ResizeObserver | undefined;
  onMounted(() => {
    const el = host();
    if (!el) return;
    // A page kept alive but not shown measures 0: it keeps the columns it had.
    const measure = () => {
      if (el.clientWidth > 0) width.value = el.clientWidth;
    };
    observer = new ResizeObserver(measure);
    observer.observe(el);
    measure();
  });
  onBeforeUnmount(() => observer?.disconnect());
  const drawn = computed(() => fitColumns(columns(), width.value));
  return {
    shown: (key) => drawn.value.has(key),
    widthOf: (key) => drawn.value.get(key),
  };
}
