import { describe, expect, it } from 'vitest';
import type { OrderActionKey } from '@/api/order/common';
import {
  changedRows,
  MAX_RETRY_MS,
  nextDelay,
  pendingNotice,
  rejectionNotices,
  POLL_INTERVAL_MS,
  shipmentNotices,
} from './liveList';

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

describe('notices from the feed', () => {
  it.each([
    ['kinds with pending orders', { okglass: 2, custom: 3 }, false, '新订单待审核：5', 'custom'],
    ['one kind', { tiantong: 1 }, false, '新订单待审核：1', 'tiantong'],
    ['the window focused', { okglass: 2 }, true, undefined, undefined],
    ['nothing pending', {}, false, undefined, undefined],
    ['a count of none', { okglass: 0 }, false, undefined, undefined],
  ])('tells a reviewer of %s as one notice', (_, pending, focused, title, kind) => {
    const notice = pendingNotice({ pending }, focused);
    expect(notice?.title).toBe(title);
    expect(notice?.open).toEqual(kind && { kind });
  });

  it('tells of each rejection the caller may resubmit, with its number and reason', () => {
    const rejected = [
      { kind: 'okglass', id: 5, orderId: 'OK5', reason: '降幅有误' },
      { kind: 'custom', id: 5, orderId: 'DZ5', reason: '缺少轴位' },
      { kind: 'okglass', id: 6, orderId: 'OK6' },
    ];
    const notices = rejectionNotices({ rejected }, (r) => r.orderId !== 'DZ5');
    expect(notices).toEqual([
      {
        title: '订单被驳回：OK5',
        body: '降幅有误',
        tag: 'order-okglass-5',
        open: { kind: 'okglass', id: 5, orderId: 'OK5' },
      },
      {
        title: '订单被驳回：OK6',
        body: '',
        tag: 'order-okglass-6',
        open: { kind: 'okglass', id: 6, orderId: 'OK6' },
      },
    ]);
    expect(rejectionNotices({}, () => true)).toEqual([]);
  });

  it('tells of each order shipped since, with its courier and tracking number', () => {
    const shipped = [
      { kind: 'okglass', id: 3, orderId: 'OK3', reason: '顺丰 SF1' },
      { kind: 'tiantong', id: 3, orderId: 'TT3', reason: '京东 JD9' },
    ];
    expect(shipmentNotices({ shipped })).toEqual([
      {
        title: '订单已发货：OK3',
        body: '顺丰 SF1',
        tag: 'order-okglass-3',
        open: { kind: 'okglass', id: 3, orderId: 'OK3' },
      },
      {
        title: '订单已发货：TT3',
        body: '京东 JD9',
        tag: 'order-tiantong-3',
        open: { kind: 'tiantong', id: 3, orderId: 'TT3' },
      },
    ]);
    expect(shipmentNotices({})).toEqual([]);
  });
});
