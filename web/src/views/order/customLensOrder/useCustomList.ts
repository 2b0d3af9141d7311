import {
  listCustomOrders,
  setCustomOrderStatus,
  type CustomListQuery,
  type CustomOrder,
} from '@/api/order/custom';
import { statusTimeOrder } from '../shared/displayOrder';
import { showReminder } from '../shared/reminder';
import { useOrderStatusChange } from '../shared/statusChange';
import { useOrderList } from '../shared/useOrderList';
import { initialCustomQuery } from './customModel';

export const REMINDER_CLASS = 'order-alert-messagebox';

export function useCustomList() {
  const list = useOrderList<CustomOrder, CustomListQuery>({
    initialParam: initialCustomQuery,
    list: listCustomOrders,
    fetchFailureText: '获取订单列表失败',
    afterFetch: (rows) => showReminder(rows, REMINDER_CLASS),
    displayOrder: statusTimeOrder,
    liveKind: 'custom',
  });
  const { changeOrderStatus } = useOrderStatusChange({
    setStatus: setCustomOrderStatus,
    reload: list.orderList,
  });
  return { ...list, changeOrderStatus };
}
