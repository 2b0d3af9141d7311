import { shallowRef } from 'vue';
import type { OrderKind } from '@/api/order/common';
import type { OrderToOpen } from './liveList';

/** Each kind's list page, by route name, and the permission that lists it. */
export const ORDER_LISTS: Record<OrderKind, { route: string; permission: string }> = {
  okglass: { route: 'apiV1OrderList', permission: 'api/v1/order/okglass/list' },
  custom: { route: 'apiV1OrderCustomList', permission: 'api/v1/order/custom/list' },
  tiantong: { route: 'apiV1OrderTiantongList', permission: 'api/v1/order/tiantong/list' },
};

/**
 * The order a clicked notice asked for, until the kind's list has opened it: the list may not
 * be on screen yet when the click comes.
 */
export const orderToOpen = shallowRef<OrderToOpen>();
