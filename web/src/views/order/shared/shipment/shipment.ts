// How an order's shipment shows in the list's status cell, the detail and the printed sheet.
import type { OverdueStage, Shipment, ShipmentKind, ShipState } from '@/api/order/shipments';

/** "已发货 · 顺丰 SF1234567890 · 2027-01-05", or "已签收 · …" once the store received it. */
export function shipmentText(shipment: Shipment | null | undefined): string {
  if (!shipment) return '';
  const state = shipment.receivedTime ? '已签收' : '已发货';
  return [state, `${shipment.courier} ${shipment.trackingNo}`, shipment.shippedDate].join(' · ');
}

export const OVERDUE_TEXT: Record<OverdueStage, string> = {
  ship: '逾期未发货',
  receive: '逾期未签收',
};

export function overdueText(stage: OverdueStage | null | undefined): string {
  return stage ? OVERDUE_TEXT[stage] : '';
}

/** The list's shipment filter. */
export const SHIP_STATE_OPTIONS: readonly { label: string; value: ShipState }[] = [
  { label: '待发货', value: 'unshipped' },
  { label: '已发货', value: 'shipped' },
  { label: '已签收', value: 'received' },
  { label: '逾期', value: 'overdue' },
];

/** The permission of recording the kind's shipments (the reviewers'). */
export function shipPermission(kind: ShipmentKind): string {
  return `api/v1/order/${kind}/ship`;
}
