import type { CustomOrder } from '@/api/order/custom';
import { withoutHeadFields, type OrderSheet } from '../shared/print/orderSheet';
import { statusTag } from './customModel';
import { basicFields, eyeCards, textOr } from './detail';
import { shipmentText } from '../shared/shipment/shipment';

/** The printed sheet of one custom lens order: the detail's base list, then both eyes. */
export function customSheet(order: CustomOrder): OrderSheet {
  const basic = basicFields(order);
  const value = (key: string) => basic.find((f) => f.key === key)?.value ?? '';
  return {
    kind: '订制片订单',
    orderId: value('orderId'),
    product: { label: '产品名称', value: value('productName') },
    design: { label: '产品系列', value: value('productSeries') },
    status: statusTag(order.orderStatus).text,
    rejectReason: order.orderStatus === 'rejected' ? textOr(order.rejectReason, '-') : null,
    shipment: shipmentText(order.shipment) || null,
    store: { label: '加盟店', value: value('deptName') },
    createTime: { label: '创建时间', value: value('createTime') },
    groups: [
      {
        title: '订单基本信息',
        items: withoutHeadFields(basic).filter(
          (f) => f.key !== 'productName' && f.key !== 'productSeries',
        ),
      },
      ...eyeCards(order).map((eye) => ({ title: eye.title, items: eye.items })),
    ],
  };
}
