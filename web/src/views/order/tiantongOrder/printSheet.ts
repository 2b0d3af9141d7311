import type { PartnerOrder } from '@/api/order/tiantong';
import { withoutHeadFields, type OrderSheet } from '../shared/print/orderSheet';
import { basicFields, eyeSections } from './detail';
import { partnerStatus } from './tiantongModel';
import { shipmentText } from '../shared/shipment/shipment';

/** The printed sheet of one partner order: the detail's base list, then each ordered eye. */
export function partnerSheet(order: PartnerOrder): OrderSheet {
  const basic = basicFields(order);
  const value = (key: string) => basic.find((f) => f.key === key)?.value ?? '';
  const eyes = eyeSections(order);
  return {
    kind: '天瞳订单',
    orderId: value('orderId'),
    product: { label: '产品', value: '朗安康天瞳' },
    design: {
      label: '镜片类型',
      value: eyes.map((e) => e.fields.find((f) => f.key === 'lensType')?.value).join(' / '),
    },
    status: partnerStatus(order.orderStatus).text,
    rejectReason: order.rejectReason ? value('rejectReason') : null,
    shipment: shipmentText(order.shipment) || null,
    store: { label: '下单部门', value: value('deptName') },
    createTime: { label: '下单时间', value: value('createTime') },
    groups: [
      { title: '基本信息', items: withoutHeadFields(basic) },
      ...eyes.map((e) => ({ title: e.title, items: e.fields })),
    ],
  };
}
