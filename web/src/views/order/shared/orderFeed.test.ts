import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FeedVersion, OrderChangesData } from '@/api/order/common';
import { POLL_INTERVAL_MS } from './liveList';
import { createOrderFeed, FIRST_ANSWER_WAIT_MS } from './orderFeed';

const answer = (version: FeedVersion, kinds: string[] = []): OrderChangesData => ({
  version,
  kinds,
});

describe('order feed', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('asks from the last answer verbatim and tells every answer but the first', async () => {
    const ask = vi
      .fn<(since?: FeedVersion) => Promise<OrderChangesData>>()
      .mockResolvedValueOnce(answer('v5', ['okglass']))
      .mockResolvedValueOnce(answer('v6', ['custom']))
      .mockResolvedValue(answer(7));
    const feed = createOrderFeed(ask);
    const heard: unknown[] = [];
    const endWatch = feed.watch((a) => heard.push(a.version));
    const stop = feed.start();
    await vi.advanceTimersByTimeAsync(2 * POLL_INTERVAL_MS);
    expect(ask.mock.calls.map(([since]) => since)).toEqual([undefined, 'v5', 'v6']);
    expect(heard).toEqual(['v6', 7]);
    endWatch();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(heard).toHaveLength(2);
    stop();
    await vi.advanceTimersByTimeAsync(5 * POLL_INTERVAL_MS);
    expect(ask).toHaveBeenCalledTimes(4);
  });

  it('runs while anyone uses it', async () => {
    const ask = vi.fn(async () => answer(1));
    const feed = createOrderFeed(ask);
    const shell = feed.start();
    const list = feed.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(ask).toHaveBeenCalledTimes(1);
    list();
    list();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(ask).toHaveBeenCalledTimes(2);
    shell();
    await vi.advanceTimersByTimeAsync(5 * POLL_INTERVAL_MS);
    expect(ask).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['the first answer comes', true, 0],
    ['no answer comes for a while', false, FIRST_ANSWER_WAIT_MS],
  ])('is ready for a first page once %s', async (_, answers, after) => {
    let give: (value: OrderChangesData) => void = () => undefined;
    const feed = createOrderFeed(() => new Promise((resolve) => (give = resolve)));
    const stop = feed.start();
    let ready = false;
    void feed.ready().then(() => (ready = true));
    await vi.advanceTimersByTimeAsync(FIRST_ANSWER_WAIT_MS - 1);
    expect(ready).toBe(false);
    if (answers) give(answer(3));
    await vi.advanceTimersByTimeAsync(after ? 1 : 0);
    expect(ready).toBe(true);
    stop();
  });

  it('keeps one question in flight when the window regains focus meanwhile', async () => {
    let give: (value: OrderChangesData) => void = () => undefined;
    const ask = vi.fn(() => new Promise<OrderChangesData>((resolve) => (give = resolve)));
    const stop = createOrderFeed(ask).start();
    await vi.advanceTimersByTimeAsync(0);
    window.dispatchEvent(new Event('focus'));
    window.dispatchEvent(new Event('focus'));
    expect(ask).toHaveBeenCalledTimes(1);
    give(answer(1));
    await vi.advanceTimersByTimeAsync(0);
    window.dispatchEvent(new Event('focus'));
    expect(ask).toHaveBeenCalledTimes(2);
    stop();
    window.dispatchEvent(new Event('focus'));
    expect(ask).toHaveBeenCalledTimes(2);
  });

  it('waits twice as long after each failure, and the interval again after a success', async () => {
    const ask = vi
      .fn<() => Promise<OrderChangesData>>()
      .mockRejectedValueOnce(new Error('网络连接错误'))
      .mockRejectedValueOnce(new Error('网络连接错误'))
      .mockResolvedValue(answer(1));
    const stop = createOrderFeed(ask).start();
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(2 * POLL_INTERVAL_MS - 1);
    expect(ask).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(ask).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(4 * POLL_INTERVAL_MS);
    expect(ask).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(ask).toHaveBeenCalledTimes(4);
    stop();
  });

  it('gives every watcher its answer though one of them fails', async () => {
    const ask = vi
      .fn<() => Promise<OrderChangesData>>()
      .mockResolvedValueOnce(answer(1))
      .mockResolvedValue(answer(2, ['okglass']));
    const feed = createOrderFeed(ask);
    const heard = vi.fn();
    feed.watch(() => {
      throw new Error('broken');
    });
    feed.watch(heard);
    const stop = feed.start();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(heard).toHaveBeenCalledTimes(1);
    stop();
  });
});
