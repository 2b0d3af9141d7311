import { ElLoading, ElMessage, ElMessageBox } from 'element-plus';
import type { SetOrderStatusBody } from '@/api/order/common';
import { reportFailure } from '@/utils/request';
import { checkRejectReason } from './rejectReason';

/** Verbs of the confirm-box status changes; rejecting has its own prompt. */
export const STATUS_VERBS: Record<string, string> = {
  confirmed: '确认',
  pending: '重新提交',
  deleted: '删除',
};

/** The texts of one order kind's status boxes, messages and screen locks. */
export interface StatusChangeTexts {
  /** The question before confirming, resubmitting or deleting. */
  ask: (
    status: string,
    orderId: string,
  ) => { message: string; title: string; type: 'warning' | 'error' };
  /** The reason prompt before rejecting. */
  reject: (orderId: string) => {
    message: string;
    title: string;
    confirm: string;
    placeholder?: string;
  };
  lock: (status: string) => string;
  done: (status: string, orderId: string) => string;
  /** The list's own text after the request layer's message; none adds nothing. */
  failure?: (message: string) => string;
}

/** The OK-lens list's texts, which the other kinds start from. */
export const DEFAULT_STATUS_TEXTS: StatusChangeTexts = {
  ask: (status, orderId) => ({
    message: `确定要${STATUS_VERBS[status] ?? status}订单 ${orderId} 吗?`,
    title: '操作确认',
    type: 'warning',
  }),
  reject: (orderId) => ({
    message: '请输入驳回原因',
    title: `驳回订单 ${orderId}`,
    confirm: '确定驳回',
    placeholder: '请详细说明驳回原因...',
  }),
  lock: (status) => (status === 'rejected' ? '正在驳回订单...' : '正在更新订单状态...'),
  done: (status, orderId) =>
    `订单 ${orderId} 已${status === 'rejected' ? '驳回' : (STATUS_VERBS[status] ?? status)}`,
  failure: (message) => `操作失败: ${message}`,
};

export interface StatusChangeOptions {
  setStatus: (body: SetOrderStatusBody) => Promise<unknown>;
  /** Deletes the order instead of setting the status `deleted`, for kinds that delete. */
  remove?: (id: number) => Promise<unknown>;
  /** Fetches the list again after a successful change. */
  reload: () => unknown;
  texts?: StatusChangeTexts;
}

interface OrderRef {
  id?: number;
  orderId?: string;
}

/**
 * Status changes of an order list: ask, lock the screen, call, report, fetch again.
 * Cancelling a box is silent; the lock is always lifted.
 */
export function useOrderStatusChange(options: StatusChangeOptions) {
  const texts = options.texts ?? DEFAULT_STATUS_TEXTS;

  async function run(status: string, call: () => Promise<unknown>, orderId: string) {
    const lock = ElLoading.service({ lock: true, text: texts.lock(status) });
    try {
      await call();
      ElMessage.success(texts.done(status, orderId));
      options.reload();
    } catch (e) {
      if (texts.failure) reportFailure(e, texts.failure);
    } finally {
      lock.close();
    }
  }

  async function reject(row: OrderRef, orderId: string) {
    const box = texts.reject(orderId);
    let reason: string;
    try {
      const answer = await ElMessageBox.prompt(box.message, box.title, {
        confirmButtonText: box.confirm,
        cancelButtonText: '取消',
        inputType: 'textarea',
        inputPlaceholder: box.placeholder,
        inputValidator: (value: string) => checkRejectReason(value),
      });
      reason = answer.value;
    } catch {
      return;
    }
    const body = { id: row.id as number, status: 'rejected', rejectReason: reason };
    await run('rejected', () => options.setStatus(body), orderId);
  }

  async function changeOrderStatus(row: OrderRef, status: string) {
    const orderId = row.orderId ?? '';
    if (status === 'rejected') return reject(row, orderId);
    const box = texts.ask(status, orderId);
    try {
      await ElMessageBox.confirm(box.message, box.title, {
        confirmButtonText: '确定',
        cancelButtonText: '取消',
        type: box.type,
      });
    } catch {
      return;
    }
    const id = row.id as number;
    const call =
      status === 'deleted' && options.remove
        ? () => options.remove!(id)
        : () => options.setStatus({ id, status });
    await run(status, call, orderId);
  }

  return { changeOrderStatus };
}

/** The status each action button leads to. */
export const ACTION_STATUS: Record<string, string> = {
  confirm_btn: 'confirmed',
  reject_btn: 'rejected',
  resubmit_btn: 'pending',
  delete_btn: 'deleted',
};
