import { describe, expect, it } from 'vitest';
import type { OrderActionKey } from '@/api/order/common';
import { changedRows, MAX_RETRY_MS, nextDelay, noticesFor, POLL_INTERVAL_MS } from './liveList';

describe('nextDelay', () => {
  it.each([
    [0, POLL_INTERVAL_MS],
    [1, 2 * POLL_INTERVAL_MS],
    [3, 8 * POLL_INTERVAL_MS],
    [5, MAX_RETRY_MS],
    [200, MAX_RETRY_MS],
  ])('after %i failures in a row waits %i ms', (failures, wait) => {
    expect(nextDelay(failures)).toBe(wait);
  });
});

const reviewer: OrderActionKey[] = ['update_btn', 'confirm_btn', 'reject_btn', 'delete_btn'];
const store: OrderActionKey[] = ['update_btn', 'resubmit_btn', 'delete_btn'];

describe('changedRows', () => {
  it('names new rows and rows whose content changed, not those that only moved', () => {
    const before = [
      { id: 1, orderStatus: 'pending' },
      { id: 2, orderStatus: 'pending' },
      { id: 3, orderStatus: 'confirmed' },
    ];
    const after = [
      { id: 4, orderStatus: 'pending' },
      { id: 3, orderStatus: 'confirmed' },
      { id: 1, orderStatus: 'rejected', rejectReason: '降幅有误' },
    ];
    expect([...changedRows(before, after)].sort()).toEqual([1, 4]);
  });

  it('ignores a change of the buttons alone', () => {
    expect(
      changedRows(
        [{ id: 1, orderStatus: 'pending', actions: reviewer }],
        [{ id: 1, orderStatus: 'pending', actions: [] }],
      ).size,
    ).toBe(0);
  });
});

describe('noticesFor', () => {
  const pending = (id: number, actions = reviewer) => ({
    id,
    orderId: `OK${id}`,
    orderStatus: 'pending',
    actions,
  });

  it('tells a reviewer away from the window how many orders became pending', () => {
    const before = [pending(1), { ...pending(2), orderStatus: 'rejected' }];
    const after = [pending(3), pending(2), pending(1)];
    expect(noticesFor(before, after, false)).toEqual([
      { title: '新订单待审核：2', body: '', id: 3 },
    ]);
  });

  it.each([
    ['the window is focused', [pending(1)], true],
    ['the caller cannot confirm them', [pending(1, store)], false],
    ['nothing became pending', [] as ReturnType<typeof pending>[], false],
  ])('tells nothing of pending orders when %s', (_, after, focused) => {
    expect(noticesFor([], after, focused)).toEqual([]);
  });

  it('tells a store of each rejection with its reason, focused or not', () => {
    const before = [{ id: 5, orderId: 'OK5', orderStatus: 'pending', actions: [] }];
    const after = [
      { id: 5, orderId: 'OK5', orderStatus: 'rejected', rejectReason: '降幅有误', actions: store },
      { id: 6, orderId: 'OK6', orderStatus: 'rejected', rejectReason: '缺少轴位', actions: store },
    ];
    const expected = [
      { title: '订单被驳回：OK5', body: '降幅有误', id: 5 },
      { title: '订单被驳回：OK6', body: '缺少轴位', id: 6 },
    ];
    expect(noticesFor(before, after, true)).toEqual(expected);
    expect(noticesFor(before, after, false)).toEqual(expected);
  });

  it('tells a store of each order shipped since, once, when it may confirm the receipt', () => {
    const shipment = {
      courier: '顺丰',
      trackingNo: 'SF1',
      shippedDate: '2027-01-05',
      shippedBy: '审核专员',
      receivedTime: null,
      receivedBy: null,
    };
    const waiting = (id: number) => ({ id, orderId: `OK${id}`, orderStatus: 'confirmed' });
    const shipped = (id: number, actions: OrderActionKey[] = ['receive_btn']) => ({
      ...waiting(id),
      shipment,
      actions,
    });
    const before = [waiting(1), waiting(2), shipped(3)];
    const after = [shipped(1), shipped(2, []), shipped(3)];
    expect(noticesFor(before, after, true)).toEqual([
      { title: '订单已发货：OK1', body: '已发货 · 顺丰 SF1 · 2027-01-05', id: 1 },
    ]);
  });

  it('does not tell again of an order that was already rejected', () => {
    const rejected = { id: 5, orderId: 'OK5', orderStatus: 'rejected', actions: store };
    expect(noticesFor([rejected], [{ ...rejected, rejectReason: '改' }], false)).toEqual([]);
  });
});
