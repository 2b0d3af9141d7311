import { h } from 'vue';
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

/** One line per non-zero count; no lines means no reminder. */
export function reminderLines(counts: ReminderCounts): ReminderLine[] {
  const lines: ReminderLine[] = [];
  if (counts.pending > 0) {
    lines.push({ text: '有待确认订单: ', count: counts.pending, color: '#E6A23C' });
  }
  if (counts.rejected > 0) {
    lines.push({ text: '需重提订单: ', count: counts.rejected, color: '#F56C6C' });
  }
  if (counts.overdue > 0) {
    lines.push({ text: '逾期订单: ', count: counts.overdue, color: '#C45656' });
  }
  return lines;
}

/**
 * Informs only: closing the box changes nothing, so its outcome is ignored. A list may give
 * the box its own style class.
 */
export function showReminder(rows: readonly ReminderRow[], customClass?: string): void {
  const lines = reminderLines(countReminder(rows));
  if (lines.length === 0) return;
  const body = h(
    'div',
    { class: 'order-reminder', style: 'text-align:center;font-size:16px' },
    lines.map((l) =>
      h('p', [l.text, h('b', { style: `color:${l.color}` }, String(l.count)), ' 个']),
    ),
  );
  ElMessageBox.alert(body, '待处理订单提醒', {
    confirmButtonText: '我知道了',
    center: true,
    customClass,
  }).catch(() => undefined);
}
