import { ElLoading, ElMessage, ElMessageBox } from 'element-plus';
import type { SetOrderStatusBody } from '@/api/order/common';
import { checkRejectReason } from './rejectReason';

/** Verbs of the confirm-box status changes; rejecting has its own prompt. */
export const STATUS_VERBS: Record<string, string> = {
  confirmed: '确认',
  pending: '重新提交',
  deleted: '删除',
};

export interface StatusChangeOptions {
  setStatus: (body: SetOrderStatusBody) => Promise<unknown>;
  /** Fetches the list again after a successful change. */
  reload: () => unknown;
}

interface OrderRef {
  id?: number;
  orderId?: string;
}

function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/**
 * Status changes of an order list: ask, lock the screen, call, report, fetch again.
 * Cancelling a box is silent; the lock is always lifted.
 */
export function useOrderStatusChange(options: StatusChangeOptions) {
  async function run(lockText: string, body: SetOrderStatusBody, done: string) {
    const lock = ElLoading.service({ lock: true, text: lockText });
    try {
      await options.setStatus(body);
      ElMessage.success(done);
      options.reload();
    } catch (e) {
      ElMessage.error(`操作失败: ${errorText(e)}`);
    } finally {
      lock.close();
    }
  }

  async function reject(row: OrderRef) {
    let reason: string;
    try {
      const answer = await ElMessageBox.prompt('请输入驳回原因', `驳回订单 ${row.orderId ?? ''}`, {
        confirmButtonText: '确定驳回',
        cancelButtonText: '取消',
        inputType: 'textarea',
        inputPlaceholder: '请详细说明驳回原因...',
        inputValidator: (value: string) => checkRejectReason(value),
      });
      reason = answer.value;
    } catch {
      return;
    }
    await run(
      '正在驳回订单...',
      { id: row.id as number, status: 'rejected', rejectReason: reason },
      `订单 ${row.orderId ?? ''} 已驳回`,
    );
  }

  async function changeOrderStatus(row: OrderRef, status: string) {
    if (status === 'rejected') return reject(row);
    const verb = STATUS_VERBS[status] ?? status;
    try {
      await ElMessageBox.confirm(`确定要${verb}订单 ${row.orderId ?? ''} 吗?`, '操作确认', {
        confirmButtonText: '确定',
        cancelButtonText: '取消',
        type: 'warning',
      });
    } catch {
      return;
    }
    await run(
      '正在更新订单状态...',
      { id: row.id as number, status },
      `订单 ${row.orderId ?? ''} 已${verb}`,
    );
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
