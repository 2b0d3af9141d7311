/* eslint-disable vue/one-component-per-file -- the test draws a small list page and the page it is left for */
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { defineComponent, h, KeepAlive, nextTick, ref } from 'vue';
import type { OrderChangesData } from '@/api/order/common';
import { useThemeConfig } from '@/stores/themeConfig';
import { POLL_INTERVAL_MS } from './liveList';
import { createOrderFeed } from './orderFeed';
import { REMINDER_CLASS } from './reminder';
import { useLiveList } from './useLiveList';

/** A feed whose answers name the kinds given in turn (then none), versions counting up. */
function feedOf(...changes: string[][]) {
  let version = 0;
  const ask = vi.fn(async (): Promise<OrderChangesData> => {
    version++;
    return { version, kinds: version === 1 ? [] : (changes.shift() ?? []) };
  });
  return { feed: createOrderFeed(ask), ask };
}

const List = defineComponent({
  props: { reload: { type: Function, required: true }, feed: { type: Object, required: true } },
  setup(props) {
    useLiveList({
      kind: 'okglass',
      reload: props.reload as () => Promise<void>,
      feed: props.feed as ReturnType<typeof createOrderFeed>,
    });
    return () => h('div');
  },
});

function overlay(inner?: string) {
  const el = document.createElement('div');
  el.className = 'el-overlay';
  if (inner) el.innerHTML = `<div class="el-message-box ${inner}"></div>`;
  document.body.append(el);
  return el;
}

// The first question only sets where the feed stands; each later one comes an interval on.
const nextAnswer = () => vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);

describe('useLiveList', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    setActivePinia(createPinia());
  });
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  it('reloads when an answer names its kind, and not for other kinds', async () => {
    const { feed } = feedOf(['custom'], ['okglass', 'custom']);
    const reload = vi.fn(() => Promise.resolve());
    const list = mount(List, { props: { reload, feed } });
    await vi.advanceTimersByTimeAsync(0);
    await nextAnswer();
    expect(reload).not.toHaveBeenCalled();
    await nextAnswer();
    expect(reload).toHaveBeenCalledTimes(1);
    list.unmount();
  });

  it('holds under what the user opened while the feed goes on, and catches up after', async () => {
    const { feed, ask } = feedOf(['okglass']);
    const reload = vi.fn(() => Promise.resolve());
    const list = mount(List, { props: { reload, feed } });
    await vi.advanceTimersByTimeAsync(0);
    const box = overlay();
    await nextAnswer();
    await nextAnswer();
    expect(ask).toHaveBeenCalledTimes(3);
    expect(reload).not.toHaveBeenCalled();
    box.style.display = 'none';
    await nextAnswer();
    expect(reload).toHaveBeenCalledTimes(1);
    await nextAnswer();
    expect(reload).toHaveBeenCalledTimes(1);
    list.unmount();
  });

  it.each([
    ['the auto-lock counting down', { isLockScreen: true, lockScreenTime: 90 }, 1],
    ['the lock screen on screen', { isLockScreen: true, lockScreenTime: 1 }, 0],
    ['its own reminder left open', { reminder: true }, 1],
  ])('with %s', async (_, state, reloads) => {
    const { feed } = feedOf(['okglass']);
    const { reminder, ...lock } = state as { reminder?: boolean; isLockScreen?: boolean };
    Object.assign(useThemeConfig().themeConfig, lock);
    if (reminder) overlay(REMINDER_CLASS);
    const reload = vi.fn(() => Promise.resolve());
    const list = mount(List, { props: { reload, feed } });
    await vi.advanceTimersByTimeAsync(0);
    await nextAnswer();
    expect(reload).toHaveBeenCalledTimes(reloads);
    list.unmount();
  });

  it('tries a failed reload again at the next answer', async () => {
    const { feed } = feedOf(['okglass']);
    const reload = vi
      .fn<() => Promise<void>>()
      .mockRejectedValueOnce(new Error('reload failed'))
      .mockResolvedValue();
    const list = mount(List, { props: { reload, feed } });
    await vi.advanceTimersByTimeAsync(0);
    await nextAnswer();
    await nextAnswer();
    await nextAnswer();
    expect(reload).toHaveBeenCalledTimes(2);
    list.unmount();
  });

  it('a kept-alive list left stops using the feed and takes up a change on return', async () => {
    const { feed, ask } = feedOf(['okglass']);
    const reload = vi.fn(() => Promise.resolve());
    const shown = ref(true);
    const Other = defineComponent({ setup: () => () => h('p') });
    const page = mount(
      defineComponent({
        setup: () => () => h(KeepAlive, null, [shown.value ? h(List, { reload, feed }) : h(Other)]),
      }),
    );
    await vi.advanceTimersByTimeAsync(0);
    shown.value = false;
    await nextTick();
    await vi.advanceTimersByTimeAsync(3 * POLL_INTERVAL_MS);
    expect(ask).toHaveBeenCalledTimes(1);
    // Another user of the feed (the shell) hears the change while the list is away.
    const shell = feed.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(ask).toHaveBeenCalledTimes(2);
    expect(reload).not.toHaveBeenCalled();
    shown.value = true;
    await nextTick();
    await vi.advanceTimersByTimeAsync(0);
    expect(reload).toHaveBeenCalledTimes(1);
    shell();
    page.unmount();
  });
});
