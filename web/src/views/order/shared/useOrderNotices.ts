import { onMounted, onUnmounted } from 'vue';
import { useRouter } from 'vue-router';
import {
  ORDER_KINDS,
  rejectedOrders,
  type OrderChangesData,
  type OrderKind,
  type RejectedOrder,
} from '@/api/order/common';
import { useUserInfo } from '@/stores/userInfo';
import { auth } from '@/utils/authFunction';
import { pendingNotice, rejectionNotices, shipmentNotices, type OrderToOpen } from './liveList';
import { orderFeed as sharedFeed, type OrderFeed } from './orderFeed';
import { askPermission, noticesEnabled, raiseNotice } from './orderNotices';
import { ORDER_LISTS, orderToOpen } from './orderToOpen';

const isKind = (kind: string): kind is OrderKind => (ORDER_KINDS as string[]).includes(kind);

/** The keys (kind and id) of the rejected orders the caller may resubmit. */
async function resubmittable(rejected: readonly RejectedOrder[]): Promise<Set<string>> {
  const kinds = [...new Set(rejected.map((r) => r.kind))].filter(isKind);
  const mine = new Set<string>();
  await Promise.all(
    kinds.map(async (kind) => {
      for (const row of await rejectedOrders(kind).catch(() => [])) {
        if (row.actions?.includes('resubmit_btn')) mine.add(`${kind}:${row.id}`);
      }
    }),
  );
  return mine;
}

/**
 * The desktop notifications of the signed-in user, on whatever page: they come from the
 * change feed's answers (orders that became pending, orders rejected or shipped since the last
 * answer),
 * not from the rows a list shows. A click focuses the window, goes to the kind's list and
 * opens the order there by its key. Used once, by the shell.
 */
export function useOrderNotices(feed: OrderFeed = sharedFeed) {
  const router = useRouter();
  const user = useUserInfo();
  let ends: (() => void)[] = [];

  function open(order: OrderToOpen) {
    if (!isKind(order.kind)) return;
    if (order.id !== undefined) orderToOpen.value = order;
    const route = ORDER_LISTS[order.kind].route;
    if (router.hasRoute(route)) void router.push({ name: route });
  }

  async function onAnswer(answer: OrderChangesData) {
    if (!noticesEnabled(user.userInfos.userName)) return;
    const pending = pendingNotice(answer, document.hasFocus());
    if (pending) raiseNotice(pending, open);
    for (const notice of shipmentNotices(answer)) raiseNotice(notice, open);
    if (!answer.rejected?.length) return;
    const mine = await resubmittable(answer.rejected);
    for (const notice of rejectionNotices(answer, (r) => mine.has(`${r.kind}:${r.id}`))) {
      raiseNotice(notice, open);
    }
  }

  onMounted(() => {
    // The feed answers only users who may see an order list.
    if (!ORDER_KINDS.some((kind) => auth(ORDER_LISTS[kind].permission))) return;
    if (noticesEnabled(user.userInfos.userName)) void askPermission();
    ends = [feed.watch((answer) => void onAnswer(answer)), feed.start()];
  });
  onUnmounted(() => {
    for (const end of ends) end();
    ends = [];
  });
}
