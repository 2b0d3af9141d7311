import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount } from '@vue/test-utils';
import { defineComponent, h } from 'vue';
import type { OrderChangesData } from '@/api/order/common';
import { POLL_INTERVAL_MS } from './liveList';
import { createOrderFeed } from './orderFeed';
import { orderToOpen } from './orderToOpen';
import { useOrderNotices } from './useOrderNotices';

const mocks = vi.hoisted(() => ({
  rejectedOrders: vi.fn(),
  permissions: ['api/v1/order/okglass/list'] as string[],
  push: vi.fn(),
}));
vi.mock('@/api/order/common', () => ({
  ORDER_KINDS: ['okglass', 'custom', 'tiantong'],
  rejectedOrders: mocks.rejectedOrders,
}));
vi.mock('@/utils/authFunction', () => ({ auth: (p: string) => mocks.permissions.includes(p) }));
vi.mock('@/stores/userInfo', () => ({ useUserInfo: () => ({ userInfos: { userName: 'u' } }) }));
vi.mock('vue-router', () => ({ useRouter: () => ({ hasRoute: () => true, push: mocks.push }) }));

interface Shown {
  title: string;
  body?: string;
  onclick?: () => void;
}

function shell(...answers: Omit<OrderChangesData, 'version'>[]) {
  let version = 0;
  const ask = vi.fn(async (): Promise<OrderChangesData> => {
    version++;
    return { version, ...(version === 1 ? { kinds: [] } : (answers.shift() ?? { kinds: [] })) };
  });
  const feed = createOrderFeed(ask);
  const page = mount(
    defineComponent({
      setup() {
        useOrderNotices(feed);
        return () => h('div');
      },
    }),
  );
  return { page, ask };
}

describe('useOrderNotices', () => {
  let shown: Shown[];
  beforeEach(() => {
    vi.useFakeTimers();
    shown = [];
    class Recorded {
      static permission = 'granted';
      onclick?: () => void;
      constructor(title: string, options: NotificationOptions) {
        shown.push(Object.assign(this, { title, body: options.body }));
      }
      close() {}
    }
    vi.stubGlobal('Notification', Recorded);
    vi.spyOn(document, 'hasFocus').mockReturnValue(false);
    mocks.rejectedOrders.mockReset();
    mocks.push.mockReset();
    mocks.permissions = ['api/v1/order/okglass/list'];
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    orderToOpen.value = undefined;
  });

  it('tells of pending orders, of shipments and of the rejections the caller may resubmit', async () => {
    mocks.rejectedOrders.mockResolvedValue([
      { id: 5, actions: ['update_btn', 'resubmit_btn'] },
      { id: 6, actions: [] },
    ]);
    const { page } = shell({
      kinds: ['okglass'],
      pending: { okglass: 2 },
      rejected: [
        { kind: 'okglass', id: 6, orderId: 'OK6', reason: '别家' },
        { kind: 'okglass', id: 5, orderId: 'OK5', reason: '降幅有误' },
      ],
      shipped: [{ kind: 'okglass', id: 7, orderId: 'OK7', reason: '顺丰 SF1' }],
    });
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(shown.map((n) => [n.title, n.body])).toEqual([
      ['新订单待审核：2', ''],
      ['订单已发货：OK7', '顺丰 SF1'],
      ['订单被驳回：OK5', '降幅有误'],
    ]);
    vi.spyOn(window, 'focus').mockImplementation(() => undefined);
    shown[2].onclick?.();
    expect(orderToOpen.value).toEqual({ kind: 'okglass', id: 5, orderId: 'OK5' });
    expect(mocks.push).toHaveBeenCalledWith({ name: 'apiV1OrderList' });
    page.unmount();
  });

  it('raises no rejection notice when the lookup fails', async () => {
    mocks.rejectedOrders.mockRejectedValue(new Error('网络连接错误'));
    const { page } = shell({
      kinds: ['okglass'],
      rejected: [{ kind: 'okglass', id: 5, orderId: 'OK5' }],
    });
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(shown).toEqual([]);
    page.unmount();
  });

  it('leaves the feed alone for a user who may see no order list', async () => {
    mocks.permissions = [];
    const { page, ask } = shell();
    await vi.advanceTimersByTimeAsync(3 * POLL_INTERVAL_MS);
    expect(ask).not.toHaveBeenCalled();
    page.unmount();
  });
});
