import { describe, expect, it } from 'vitest';
import { nextTick, ref } from 'vue';
import type { CustomOrder } from '@/api/order/custom';
import type { OkglassOrder } from '@/api/order/okglass';
import type { PartnerOrder } from '@/api/order/tiantong';
import { customSheet } from '../../customLensOrder/printSheet';
import { okglassSheet } from '../../okglassOrder/detail/printSheet';
import { partnerSheet } from '../../tiantongOrder/printSheet';
import type { OrderSheet } from './orderSheet';
import { useBatchSelection } from './useBatchSelection';

const base = { orderId: 'X1', deptName: '一号店', createTime: '2026-12-14 09:00:00' };
const okglass = (o: OkglassOrder) => okglassSheet({ ...base, orderType: 'afd', ...o });
const custom = (o: CustomOrder) => customSheet({ ...base, hasRightEye: 1, ...o });
const partner = (o: Partial<PartnerOrder>) =>
  partnerSheet({ ...base, hasRightEye: 1, ...o } as PartnerOrder);

const labels = (sheet: OrderSheet) => sheet.groups.flatMap((g) => g.items.map((i) => i.label));

describe('order sheets', () => {
  it.each([
    ['OK-lens', okglass({ orderStatus: 'rejected' })],
    ['custom', custom({ orderStatus: 'rejected', rejectReason: 'r' })],
    ['partner', partner({ orderStatus: 'rejected', rejectReason: 'r', notes: 'n' })],
  ])('%s: the head fields are printed once, in the head', (_, sheet) => {
    expect(sheet.orderId).toBe('X1');
    expect(sheet.store.value).toBe('一号店');
    expect(sheet.createTime.value).toBe('2026-12-14 09:00:00');
    const printed = labels(sheet);
    for (const head of [
      '订单号',
      '订单状态',
      '驳回原因',
      sheet.store.label,
      sheet.createTime.label,
    ]) {
      expect(printed).not.toContain(head);
    }
  });

  it.each([
    ['OK-lens rejected without a reason', okglass({ orderStatus: 'rejected' }), '无具体原因说明'],
    [
      'OK-lens confirmed with a reason',
      okglass({ orderStatus: 'confirmed', rejectReason: 'r' }),
      null,
    ],
    ['custom rejected', custom({ orderStatus: 'rejected', rejectReason: '轴位不对' }), '轴位不对'],
    ['custom pending with a reason', custom({ orderStatus: 'pending', rejectReason: 'r' }), null],
    [
      'partner pending with a reason',
      partner({ orderStatus: 'pending', rejectReason: '旧' }),
      '旧',
    ],
    ['partner rejected without one', partner({ orderStatus: 'rejected', rejectReason: '' }), null],
  ])('%s: reject reason %j', (_, sheet, reason) => {
    expect(sheet.rejectReason).toBe(reason);
  });

  it('every kind prints the shipment when there is one, and only then', () => {
    const shipment = {
      courier: '顺丰',
      trackingNo: 'SF1234567890',
      shippedDate: '2027-01-05',
      shippedBy: '审核专员',
      receivedTime: null,
      receivedBy: null,
    };
    for (const sheetOf of [okglass, custom, partner]) {
      expect(sheetOf({ shipment }).shipment).toBe('已发货 · 顺丰 SF1234567890 · 2027-01-05');
      expect(sheetOf({ shipment: null }).shipment).toBeNull();
      expect(labels(sheetOf({ shipment }))).not.toContain('快递单号');
    }
  });

  it('an OK-lens order of a design without a detail view prints every item', () => {
    const sheet = okglass({ orderType: 'other' });
    expect(labels(sheet)).toEqual(expect.arrayContaining(['水平曲率', '3mmFK值', 'OZD', 'AFD']));
  });

  it('prints each ordered eye, and says which custom lens eye is not ordered', () => {
    expect(custom({ hasLeftEye: 0 }).groups.map((g) => g.title)).toEqual([
      '订单基本信息',
      '右眼参数',
      '左眼参数 (未下单)',
    ]);
    expect(custom({ hasLeftEye: 0 }).groups[2].items).toEqual([
      expect.objectContaining({ label: '状态', value: '左眼未下单' }),
    ]);
    const left = partner({ hasRightEye: 0, hasLeftEye: 1, leftEyeLensType: '普通常规片' });
    expect(left.groups.map((g) => g.title)).toEqual(['基本信息', '左眼 OS 参数']);
    expect(left.design.value).toBe('普通常规片');
  });
});

describe('batch selection', () => {
  it('keeps the table order and drops rows no longer shown', async () => {
    const rows = ref([{ n: 1 }, { n: 2 }, { n: 3 }]);
    const { selected, onSelectionChange } = useBatchSelection(() => rows.value);
    const [a, b, c] = rows.value;
    onSelectionChange([c, a]);
    expect(selected.value).toEqual([a, c]);
    rows.value = [b, c];
    await nextTick();
    expect(selected.value).toEqual([c]);
    onSelectionChange([b, c]);
    expect(selected.value).toEqual([b, c]);
  });
});
