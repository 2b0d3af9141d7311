import { afterEach, describe, expect, it, vi } from 'vitest';
import { startPolling, stopPolling } from './polling';

describe('status polling', () => {
  afterEach(() => {
    stopPolling();
    vi.useRealTimers();
  });

  it('keeps one timer however often it is started, and starts anew after a stop', () => {
    vi.useFakeTimers();
    const first = vi.fn();
    const second = vi.fn();
    startPolling(first, 5000);
    startPolling(second, 5000);
    vi.advanceTimersByTime(10_000);
    expect(first).toHaveBeenCalledTimes(2);
    expect(second).not.toHaveBeenCalled();

    stopPolling();
    vi.advanceTimersByTime(10_000);
    expect(first).toHaveBeenCalledTimes(2);

    startPolling(second, 5000);
    vi.advanceTimersByTime(5000);
    expect(second).toHaveBeenCalledTimes(1);
  });
});
