import { describe, expect, it } from 'vitest';
import type { OrderEvent } from '@/api/order/common';
import { customHistoryField } from '../../customLensOrder/detail';
import { okglassHistoryField } from '../../okglassOrder/detail/detailFormat';
import { partnerHistoryField } from '../../tiantongOrder/detail';
import { changeLines, eventActor, eventTitle, oldestFirst } from './timeline';

const event = (e: Partial<OrderEvent>): OrderEvent => ({ id: 1, time: '', action: '', ...e });
const statusText = (key: string) => ({ rejected: '已驳回', confirmed: '已确认' })[key] ?? key;

describe('what a timeline event says', () => {
  it.each([
    [{ action: 'created' }, '创建订单'],
    [
      { action: 'createdFrom', fromId: 7, fromOrderId: 'OK2027010300010' },
      '由订单 OK2027010300010 再次下单',
    ],
    [{ action: 'edited' }, '修改订单'],
    [{ action: 'resubmitted' }, '重新提交'],
    [{ action: 'rejected', reason: '降幅有误' }, '驳回订单'],
    [{ action: 'confirmed' }, '确认订单'],
    [{ action: 'exported' }, '导出订单'],
    [{ action: 'deleted' }, '删除订单'],
    [{ action: 'statusSet', status: 'rejected' }, '管理员将状态设为「已驳回」'],
    [{ action: 'shipped', reason: '顺丰 SF1234567890' }, '已发货：顺丰 SF1234567890'],
    [{ action: 'shipmentCorrected', reason: '圆通 YT1' }, '更正发货信息：圆通 YT1'],
    [{ action: 'received' }, '已签收'],
    [
      {
        action: 'attachmentAdded',
        changes: [{ field: 'attachments', old: null, new: '角膜地形图.png' }],
      },
      '添加附件「角膜地形图.png」',
    ],
    [
      {
        action: 'attachmentRemoved',
        changes: [{ field: 'attachments', old: '验光单.pdf', new: null }],
      },
      '删除附件「验光单.pdf」',
    ],
    [{ action: 'archived' }, 'archived'],
  ])('%j → %s', (e, title) => {
    expect(eventTitle(event(e), statusText)).toBe(title);
  });

  it.each([
    [
      { userName: 'reviewer', nickName: '审核专员', deptName: '审核部' },
      '审核专员（reviewer） · 审核部',
    ],
    [{ userName: 'store1', nickName: '', deptName: '一号店' }, 'store1 · 一号店'],
    [{ userName: '', nickName: '命令行', deptName: '' }, '命令行'],
    [{ userName: '', nickName: '', deptName: '' }, '未知账号'],
  ])('the account of %j → %s', (e, actor) => {
    expect(eventActor(event(e))).toBe(actor);
  });

  it('puts the events oldest first, the same second by their key', () => {
    const events = [
      event({ id: 3, time: '2027-01-03 10:00:05' }),
      event({ id: 2, time: '2027-01-03 10:00:01' }),
      event({ id: 1, time: '2027-01-03 10:00:05' }),
    ];
    expect(oldestFirst(events).map((e) => e.id)).toEqual([2, 1, 3]);
  });
});

describe('changed fields, by the form labels in the detail formats', () => {
  it('a shipment correction: the shipment fields by their own labels, for every kind', () => {
    const changes = [{ field: 'trackingNo', old: 'SF1', new: 'SF2' }];
    for (const fields of [okglassHistoryField, customHistoryField, partnerHistoryField]) {
      expect(changeLines(changes, fields)).toEqual([
        { field: 'trackingNo', label: '快递单号', old: 'SF1', new: 'SF2' },
      ]);
    }
  });

  it('OK-lens: two decimals, the eye in words, "-" for an empty value', () => {
    const lines = changeLines(
      [
        { field: 'reduction', old: -2.5, new: -2.75 },
        { field: 'axis', old: null, new: 90 },
        { field: 'eyeSide', old: 'R', new: 'L' },
        { field: 'orderId', old: 'OK0010', new: 'OK0011' },
        { field: 'lensType', old: 'AFD片', new: 'AFD环曲片' },
        { field: 'notes', old: '首单', new: null },
        { field: 'dept_id', old: 1, new: 2 },
      ],
      okglassHistoryField,
    );
    expect(lines.map((l) => `${l.label}：${l.old} → ${l.new}`)).toEqual([
      '降幅：-2.50 → -2.75',
      '轴位(AXIS)：- → 90.00',
      '眼别：右眼 → 左眼',
      '订单号：OK0010 → OK0011',
      '定片类型：AFD片 → AFD环曲片',
      '备注：首单 → 无备注',
    ]);
  });

  it('custom: the eye named, dioptres signed, an axis of 0 as none, the eye flags in words', () => {
    const lines = changeLines(
      [
        { field: 'leftEyeSphere', old: -2.5, new: 1 },
        { field: 'rightEyeAdd', old: null, new: 0.75 },
        { field: 'leftEyeAxis', old: 0, new: 90 },
        { field: 'hasRightEye', old: 0, new: 1 },
        { field: 'productSeries', old: '1.56', new: '1.60 MR-8' },
      ],
      customHistoryField,
    );
    expect(lines.map((l) => `${l.label}：${l.old} → ${l.new}`)).toEqual([
      '左眼球镜(SPH)：-2.50 → +1.00',
      '右眼ADD值：- → +0.75',
      '左眼轴向(AXIS)：- → 90',
      '包含右眼：不包含 → 包含',
      '产品系列：1.56 → 1.60 MR-8',
    ]);
  });

  it('partner: the eye form labels with their units, the values as stored', () => {
    const lines = changeLines(
      [
        { field: 'rightEyeDiameter', old: '10.6', new: '10.8' },
        { field: 'leftEyePcw', old: '0.4mm', new: '+0.1mm' },
        { field: 'hasLeftEye', old: 1, new: 0 },
        { field: 'phone', old: '13800000001', new: '13800000002' },
      ],
      partnerHistoryField,
    );
    expect(lines.map((l) => `${l.label}：${l.old} → ${l.new}`)).toEqual([
      '右眼 直径（DIAM，mm）：10.6 → 10.8',
      '左眼 周边弧宽度（PCW，mm）：0.4mm → +0.1mm',
      '下单眼别（左眼）：下单 → 不下单',
      '手机号：13800000001 → 13800000002',
    ]);
  });
});
