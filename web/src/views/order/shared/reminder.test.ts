import { describe, expect, it } from 'vitest';
import { countReminder, reminderLines } from './reminder';

const rows = (...statuses: string[]) =>
  statuses.map((s) => {
    const [orderStatus, overdue] = s.split(':');
    return { orderStatus, overdue: overdue ?? null };
  });

describe('reminder', () => {
  it.each([
    { statuses: ['confirmed', 'completed', 'deleted'], lines: [] },
    {
      statuses: ['pending', 'confirmed', 'pending'],
      lines: [{ text: '有待确认订单: ', count: 2, color: '#E6A23C' }],
    },
    {
      statuses: ['rejected', 'pending', 'rejected', 'rejected'],
      lines: [
        { text: '有待确认订单: ', count: 1, color: '#E6A23C' },
        { text: '需重提订单: ', count: 3, color: '#F56C6C' },
      ],
    },
    { statuses: ['rejected'], lines: [{ text: '需重提订单: ', count: 1, color: '#F56C6C' }] },
    {
      statuses: ['confirmed:ship', 'confirmed', 'completed:receive', 'pending'],
      lines: [
        { text: '有待确认订单: ', count: 1, color: '#E6A23C' },
        { text: '逾期订单: ', count: 2, color: '#C45656' },
      ],
    },
  ])('$statuses → $lines.length line(s)', ({ statuses, lines }) => {
    expect(reminderLines(countReminder(rows(...statuses)))).toEqual(lines);
  });
});
