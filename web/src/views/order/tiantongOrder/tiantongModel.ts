import type { PartnerListQuery } from '@/api/order/tiantong';
import type { ActionLook, ButtonType } from '../shared/orderActions';
import type { StatusChangeTexts } from '../shared/statusChange';

export const EXPORT_PERMISSION = 'api/v1/order/tiantong/export';

const STATUS: Record<string, { text: string; type: ButtonType }> = {
  pending: { text: '待确认', type: 'warning' },
  confirmed: { text: '已确认', type: 'success' },
  rejected: { text: '已驳回', type: 'danger' },
  completed: { text: '已完成', type: 'info' },
  deleted: { text: '已删除', type: 'info' },
};

/** Tag of a status, in the list and the detail; an unknown key is shown as it is, grey. */
export function partnerStatus(key: string | undefined): { text: string; type: ButtonType } {
  return STATUS[key ?? ''] ?? { text: key ?? '', type: 'info' };
}

/** The filter offers every status but `deleted`. */
export const STATUS_OPTIONS = Object.entries(STATUS)
  .filter(([value]) => value !== 'deleted')
  .map(([value, s]) => ({ label: s.text, value }));

/** Texts and colours of the row buttons, after the always-present "详情". */
export const PARTNER_ACTION_LOOK: ActionLook = {
  update_btn: { text: '编辑', type: 'primary' },
  confirm_btn: { text: '确认', type: 'success' },
  reject_btn: { text: '驳回', type: 'warning' },
  resubmit_btn: { text: '重提', type: 'primary' },
  delete_btn: { text: '删除', type: 'danger' },
};

/** The eye tag of a row: both, right only, left only, or none. */
export function eyeTag(order: {
  hasRightEye?: number;
  hasLeftEye?: number;
}): { text: string; type?: ButtonType } | undefined {
  const right = order.hasRightEye === 1;
  const left = order.hasLeftEye === 1;
  if (right && left) return { text: '双眼' };
  if (right) return { text: '仅右眼', type: 'success' };
  if (left) return { text: '仅左眼', type: 'primary' };
  return undefined;
}

export function initialPartnerQuery(): PartnerListQuery {
  return { pageNum: 1, pageSize: 10 };
}

/** Boxes and messages of the partner list; failures say no more than the request layer. */
export const PARTNER_STATUS_TEXTS: StatusChangeTexts = {
  ask: (status, orderId) =>
    status === 'deleted'
      ? { message: `确定删除订单 ${orderId}？此操作不可恢复。`, title: '警告', type: 'error' }
      : status === 'pending'
        ? {
            message: `重提订单 ${orderId}？重提后订单将回到待确认状态。`,
            title: '提示',
            type: 'warning',
          }
        : { message: `确认订单 ${orderId}？`, title: '提示', type: 'warning' },
  reject: () => ({ message: '请输入驳回原因', title: '驳回订单', confirm: '确定' }),
  lock: () => '正在更新订单状态...',
  done: (status) =>
    ({
      confirmed: '订单已确认',
      rejected: '订单已驳回',
      pending: '订单已重提',
      deleted: '订单已删除',
    })[status] ?? '操作成功',
};
