import type { OkglassOrder } from '@/api/order/okglass';
import type { OrderSheet } from '../../shared/print/orderSheet';
import { designName, detailStatus } from '../okglassModel';
import {
  DETAIL_DESIGNS,
  detailCards,
  itemText,
  LENS_ITEMS,
  OTHER_ITEMS,
  PRESCRIPTION_ITEMS,
  rejectReasonText,
  showText,
  type DetailDesign,
} from './detailFormat';
import { shipmentText } from '../../shared/shipment/shipment';

// A design outside the table has no detail view of its own: its sheet prints every item.
const EVERY_ITEM: DetailDesign = {
  ...DETAIL_DESIGNS.afd,
  prescription: PRESCRIPTION_ITEMS,
  lens: LENS_ITEMS,
  other: OTHER_ITEMS,
};

/** The printed sheet of one OK-lens order: the cards of its design's detail view. */
export function okglassSheet(order: OkglassOrder): OrderSheet {
  const design = DETAIL_DESIGNS[order.orderType as keyof typeof DETAIL_DESIGNS] ?? EVERY_ITEM;
  return {
    kind: 'OK镜订单',
    orderId: order.orderId ?? '',
    product: { label: '产品', value: `朗安康${designName(order.orderType)}` },
    design: { label: '设计', value: showText(designName(order.orderType)) },
    status: detailStatus(order.orderStatus).text,
    rejectReason: rejectReasonText(order),
    shipment: shipmentText(order.shipment) || null,
    store: { label: '加盟店', value: showText(order.deptName) },
    createTime: { label: '下单时间', value: showText(order.createTime) },
    groups: detailCards(design).map((card) => ({
      title: card.title,
      items: card.items.map((it) => ({ label: it.label, value: itemText(order, it) })),
    })),
  };
}
