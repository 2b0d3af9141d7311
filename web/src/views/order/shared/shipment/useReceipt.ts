// 确认收货 of one order or of the ticked rows: asked once, sent in one call, then the list
// reloads.
import { ElMessageBox } from 'element-plus';
import { ElMessage } from 'element-plus';
import { orderOperations } from '@/api/order/operations';
import type { ShipmentKind } from '@/api/order/shipments';

export interface Receivable {
  id?: number;
  orderId?: string;
  actions?: readonly string[];
}

export const RECEIVE_ACTION = 'receive_btn';

/** The rows whose receipt the user may confirm now (the server grants it per row). */
export function receivable<Row extends Receivable>(rows: readonly Row[]): Row[] {
  return rows.filter((r) => r.id !== undefined && (r.actions ?? []).includes(RECEIVE_ACTION));
}

export function useReceipt(kind: () => ShipmentKind, reload: () => void) {
  async function receive(rows: readonly Receivable[]): Promise<void> {
    const granted = receivable(rows);
    if (granted.length === 0) {
      ElMessage.warning('请勾选已发货、待收货的订单');
      return;
    }
    const question =
      granted.length === 1
        ? `确认已收到订单 ${granted[0].orderId ?? ''} 的镜片？`
        : `确认已收到勾选的 ${granted.length} 个订单的镜片？`;
    try {
      await ElMessageBox.confirm(question, '确认收货', { type: 'info' });
    } catch {
      return; // the user changed their mind
    }
    await orderOperations(kind()).receive(granted.map((r) => r.id as number));
    ElMessage.success('已确认收货');
    reload();
  }
  return { receive };
}
