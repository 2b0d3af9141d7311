// An order's history as its timeline shows it: what happened, by whom, the reject reason and
// the changed fields, named and formatted by the kind itself.
import type { OrderEvent, OrderFieldChange } from '@/api/order/common';
import type { ButtonType } from '../orderActions';

/** How a kind shows one field of its record: the form's label, the detail's format. */
export interface HistoryField {
  label: string;
  text: (value: unknown) => string;
}

/** A kind's fields by record key; a key it does not name is left out of the timeline. */
export type HistoryFields = (field: string) => HistoryField | undefined;

const TITLES: Record<string, string> = {
  created: '创建订单',
  edited: '修改订单',
  resubmitted: '重新提交',
  rejected: '驳回订单',
  confirmed: '确认订单',
  exported: '导出订单',
  deleted: '删除订单',
  received: '已签收',
};

const TYPES: Record<string, ButtonType> = {
  created: 'primary',
  createdFrom: 'primary',
  edited: 'warning',
  resubmitted: 'warning',
  rejected: 'danger',
  confirmed: 'success',
  exported: 'success',
  deleted: 'info',
  statusSet: 'info',
  shipped: 'primary',
  shipmentCorrected: 'warning',
  received: 'success',
  attachmentAdded: 'primary',
  attachmentRemoved: 'info',
};

// The shipment's fields, which a correction of the shipment names; the same for every kind.
const SHIPMENT_FIELDS: Record<string, HistoryField> = {
  courier: { label: '快递公司', text: (v) => String(v ?? '') },
  trackingNo: { label: '快递单号', text: (v) => String(v ?? '') },
  shippedDate: { label: '发货日期', text: (v) => String(v ?? '') },
};

// The file an attachment event names: the new value of an addition, the old one of a removal.
function attachmentName(event: OrderEvent): string {
  const change = event.changes?.find((c) => c.field === 'attachments');
  const name = event.action === 'attachmentAdded' ? change?.new : change?.old;
  return typeof name === 'string' ? name : '';
}

/** What happened; `statusText` gives the kind's text of a status key. */
export function eventTitle(event: OrderEvent, statusText: (key: string) => string): string {
  if (event.action === 'createdFrom') return `由订单 ${event.fromOrderId ?? ''} 再次下单`;
  if (event.action === 'statusSet') return `管理员将状态设为「${statusText(event.status ?? '')}」`;
  // The reason of a shipment is its courier and tracking number.
  if (event.action === 'shipped') return `已发货：${event.reason ?? ''}`;
  if (event.action === 'shipmentCorrected') return `更正发货信息：${event.reason ?? ''}`;
  if (event.action === 'attachmentAdded') return `添加附件「${attachmentName(event)}」`;
  if (event.action === 'attachmentRemoved') return `删除附件「${attachmentName(event)}」`;
  return TITLES[event.action] ?? event.action;
}

export function eventType(action: string): ButtonType {
  return TYPES[action] ?? 'info';
}

/** The account as "昵称（账号） · 部门"; parts that are empty are left out. */
export function eventActor(event: OrderEvent): string {
  const { userName, nickName, deptName } = event;
  const person =
    nickName && userName ? `${nickName}（${userName}）` : nickName || userName || '未知账号';
  return deptName ? `${person} · ${deptName}` : person;
}

export interface ChangeLine {
  field: string;
  label: string;
  old: string;
  new: string;
}

/** The changed fields the kind names, in the server's order, old and new as the detail shows them. */
export function changeLines(
  changes: readonly OrderFieldChange[] | undefined,
  fields: HistoryFields,
): ChangeLine[] {
  return (changes ?? []).flatMap((c) => {
    const shown = fields(c.field) ?? SHIPMENT_FIELDS[c.field];
    if (!shown) return [];
    // An empty value still needs a mark between the arrow's ends.
    const text = (v: unknown) => shown.text(v) || '-';
    return [{ field: c.field, label: shown.label, old: text(c.old), new: text(c.new) }];
  });
}

/** The events oldest first, whatever order they came in (time, then key). */
export function oldestFirst(events: readonly OrderEvent[] | undefined): OrderEvent[] {
  return [...(events ?? [])].sort((a, b) =>
    a.time === b.time ? a.id - b.id : a.time < b.time ? -1 : 1,
  );
}
