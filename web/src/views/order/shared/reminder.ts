import { h, reactive } from 'vue';
import { ElMessageBox } from 'element-plus';

export interface ReminderCounts {
  pending: number;
  rejected: number;
  /** Waiting past the kind's days for the maker's shipment or the store's receipt. */
  overdue: number;
}

type ReminderRow = { orderStatus?: string; overdue?: string | null };

/** Counts the loaded page only, not the whole search. */
export function countReminder(rows: readonly ReminderRow[]): ReminderCounts {
  let pending = 0;
  let rejected = 0;
  let overdue = 0;
  for (const r of rows) {
    if (r.orderStatus === 'pending') pending++;
    else if (r.orderStatus === 'rejected') rejected++;
    if (r.overdue) overdue++;
  }
  return { pending, rejected, overdue };
}

export function sameReminder(a: ReminderCounts, b: ReminderCounts): boolean {
  return a.pending === b.pending && a.rejected === b.rejected && a.overdue === b.overdue;
}

export interface ReminderLine {
  text: string;
  count: number;
  color: string;
}

/**
 * One line per non-zero count; no lines means no reminder. `kept` are lines an open reminder
 * already shows: they stay, with the count now in force, when it has fallen to nothing.
 */
export function reminderLines(
  counts: ReminderCounts,
  kept: ReadonlySet<keyof ReminderCounts> = new Set(),
): ReminderLine[] {
  const lines: ReminderLine[] = [];
  if (counts.pending > 0 || kept.has('pending')) {
    lines.push({ text: '有待确认订单: ', count: counts.pending, color: '#E6A23C' });
  }
  if (counts.rejected > 0 || kept.has('rejected')) {
    lines.push({ text: '需重提订单: ', count: counts.rejected, color: '#F56C6C' });
  }
  if (counts.overdue > 0 || kept.has('overdue')) {
    lines.push({ text: '逾期订单: ', count: counts.overdue, color: '#C45656' });
  }
  return lines;
}

/** The class of the reminder's box: what the live lists tell from a box the user opened. */
export const REMINDER_CLASS = 'order-reminder-box';

// The reminder on screen, if any: a later load changes its counts instead of stacking a box.
interface ShownReminder {
  counts: ReminderCounts;
  kept: Set<keyof ReminderCounts>;
}
let shown: ShownReminder | undefined;
const KEYS = ['pending', 'rejected', 'overdue'] as const;

/**
 * Informs only: closing the box changes nothing, so its outcome is ignored. While one is open a
 * later call updates its counts in place. A list may give the box its own style class.
 */
export function showReminder(rows: readonly ReminderRow[], customClass?: string): void {
  const counts = countReminder(rows);
  // A box taken away without an answer (all boxes closed at once) no longer counts as open.
  if (shown && !document.querySelector(`.${REMINDER_CLASS}`)) shown = undefined;
  if (shown) {
    Object.assign(shown.counts, counts);
    for (const key of KEYS) if (counts[key] > 0) shown.kept.add(key);
    return;
  }
  const lines = reminderLines(counts);
  if (lines.length === 0) return;
  const state: ShownReminder = reactive({
    counts,
    kept: new Set(KEYS.filter((key) => counts[key] > 0)),
  });
  shown = state;
  const body = () =>
    h(
      'div',
      { class: 'order-reminder', style: 'text-align:center;font-size:16px' },
      reminderLines(state.counts, state.kept).map((l) =>
        h('p', [l.text, h('b', { style: `color:${l.color}` }, String(l.count)), ' 个']),
      ),
    );
  ElMessageBox.alert(body, '待处理订单提醒', {
    confirmButtonText: '我知道了',
    center: true,
    customClass: [REMINDER_CLASS, customClass].filter(Boolean).join(' '),
  })
    .catch(() => undefined)
    .finally(() => {
      if (shown === state) shown = undefined;
    });
}
