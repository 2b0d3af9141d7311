import {
  deletePartnerOrders,
  listPartnerOrders,
  setPartnerOrderStatus,
  type PartnerListQuery,
  type PartnerOrder,
} from '@/api/order/tiantong';
import { showReminder } from '../shared/reminder';
import { useOrderStatusChange } from '../shared/statusChange';
import { useOrderList } from '../shared/useOrderList';
import { initialPartnerQuery, PARTNER_STATUS_TEXTS } from './tiantongModel';

/** The partner list's rows, query and status changes; rows stay in the server's order. */
export function useTiantongList() {
  const list = useOrderList<PartnerOrder, PartnerListQuery>({
    initialParam: initialPartnerQuery,
    list: listPartnerOrders,
    afterFetch: showReminder,
    endsOnly: true,
    liveKind: 'tiantong',
  });
  const { changeOrderStatus } = useOrderStatusChange({
    setStatus: setPartnerOrderStatus,
    remove: (id) => deletePartnerOrders({ ids: [id] }),
    reload: list.orderList,
    texts: PARTNER_STATUS_TEXTS,
  });

  /** "查询" and Enter start again from the first page. */
  function onSearch() {
    list.tableData.param.pageNum = 1;
    return list.orderList();
  }

  return { ...list, onSearch, changeOrderStatus };
}
