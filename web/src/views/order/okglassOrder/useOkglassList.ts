import {
  listOkglassOrders,
  setOkglassOrderStatus,
  type OkglassListQuery,
  type OkglassOrder,
} from '@/api/order/okglass';
import { displayOrder } from '../shared/displayOrder';
import { showReminder } from '../shared/reminder';
import { useOrderStatusChange } from '../shared/statusChange';
import { useOrderList } from '../shared/useOrderList';

export const LIST_SORT = {
  sortField: 'status_priority,createTime',
  sortOrder: 'desc,desc',
} as const;

/** A fresh query; the export-state filter and the store filter start unset. */
export function initialOkglassQuery(): OkglassListQuery {
  return {
    pageNum: 1,
    pageSize: 10,
    customerName: '',
    deptName: undefined,
    phone: '',
    orderType: '',
    orderStatus: '',
    exported: undefined,
    dateRange: [],
  };
}

/** "重置" differs from the first query only in sending the store filter as an empty text. */
export function resetOkglassQuery(): OkglassListQuery {
  return { ...initialOkglassQuery(), deptName: '' };
}

export function useOkglassList() {
  const list = useOrderList<OkglassOrder, OkglassListQuery>({
    initialParam: initialOkglassQuery,
    resetParam: resetOkglassQuery,
    fixedParam: LIST_SORT,
    list: listOkglassOrders,
    afterFetch: showReminder,
    displayOrder,
    liveKind: 'okglass',
  });
  const { changeOrderStatus } = useOrderStatusChange({
    setStatus: setOkglassOrderStatus,
    reload: list.orderList,
  });
  return { ...list, changeOrderStatus };
}
