import { afterEach, describe, expect, it, vi } from 'vitest';
import { ElMessageBox } from 'element-plus';
import { countReminder, REMINDER_CLASS, reminderLines, showReminder } from './reminder';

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

describe('the reminder box', () => {
  // Element Plus in the test DOM is slow to load on a busy machine; the limit is generous.
  vi.setConfig({ testTimeout: 60_000 });
  afterEach(() => {
    ElMessageBox.close();
    document.body.innerHTML = '';
  });

  const boxes = () => [...document.querySelectorAll(`.el-message-box.${REMINDER_CLASS}`)];
  const text = () => boxes()[0]?.querySelector('.order-reminder')?.textContent;

  it('takes later counts in place instead of stacking a second box', async () => {
    showReminder(rows('pending'), 'own-class');
    await vi.waitFor(() => expect(text()).toBe('有待确认订单: 1 个'));
    expect(boxes()[0].classList.contains('own-class')).toBe(true);
    showReminder(rows('pending', 'pending', 'rejected'));
    await vi.waitFor(() => expect(text()).toBe('有待确认订单: 2 个需重提订单: 1 个'));
    showReminder(rows('confirmed'));
    await vi.waitFor(() => expect(text()).toBe('有待确认订单: 0 个需重提订单: 0 个'));
    expect(boxes()).toHaveLength(1);
  });
});
