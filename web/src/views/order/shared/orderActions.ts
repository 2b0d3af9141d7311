import type { OrderActionKey } from '@/api/order/common';

export type ButtonType = 'primary' | 'success' | 'warning' | 'danger' | 'info';

/** The row buttons an order list may show, in the order they appear after "详情". */
export const ORDER_ACTIONS: readonly { key: OrderActionKey; text: string; type: ButtonType }[] = [
  { key: 'update_btn', text: '修改', type: 'primary' },
  { key: 'confirm_btn', text: '确认', type: 'success' },
  { key: 'reject_btn', text: '驳回', type: 'danger' },
  { key: 'resubmit_btn', text: '重提', type: 'warning' },
  { key: 'delete_btn', text: '删除', type: 'danger' },
  { key: 'receive_btn', text: '确认收货', type: 'success' },
];

export type ActionLook = Partial<Record<OrderActionKey, { text: string; type: ButtonType }>>;

/**
 * The buttons a row grants, in display order; a row without `actions` grants none. A kind
 * whose buttons read or look differently passes its own `look`.
 */
export function grantedActions(actions: readonly string[] | undefined, look: ActionLook = {}) {
  const granted = new Set(actions ?? []);
  return ORDER_ACTIONS.filter((a) => granted.has(a.key)).map((a) => ({ ...a, ...look[a.key] }));
}

/** Every row keeps an `actions` array so templates can test it without guards. */
export function withActions<T extends { actions?: OrderActionKey[] }>(
  rows: readonly T[] | undefined,
): (T & { actions: OrderActionKey[] })[] {
  return (rows ?? []).map((r) => ({ ...r, actions: Array.isArray(r.actions) ? r.actions : [] }));
}
