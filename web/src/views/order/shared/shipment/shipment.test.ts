import { describe, expect, it } from 'vitest';
import { overdueText, shipmentText } from './shipment';

const shipped = {
  courier: '顺丰',
  trackingNo: 'SF1234567890',
  shippedDate: '2027-01-05',
  shippedBy: '审核专员',
  receivedTime: null,
  receivedBy: null,
};

describe('shipmentText', () => {
  it.each([
    [null, ''],
    [shipped, '已发货 · 顺丰 SF1234567890 · 2027-01-05'],
    [
      { ...shipped, receivedTime: '2027-01-07 10:00:00', receivedBy: '西湖店' },
      '已签收 · 顺丰 SF1234567890 · 2027-01-05',
    ],
  ])('%j → %s', (shipment, text) => {
    expect(shipmentText(shipment)).toBe(text);
  });

  it('names the overdue stage', () => {
    expect([overdueText('ship'), overdueText('receive'), overdueText(null)]).toEqual([
      '逾期未发货',
      '逾期未签收',
      '',
    ]);
  });
});
