import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { defineComponent, h } from 'vue';
import { orderChanges } from '@/api/order/common';
import { useThemeConfig } from '@/stores/themeConfig';
import { POLL_INTERVAL_MS } from './liveList';
import { FIRST_ANSWER_WAIT_MS, useLiveList } from './useLiveList';

vi.mock('@/api/order/common', () => ({ orderChanges: vi.fn() }));
const asked = vi.mocked(orderChanges);

function showList(reload: () => Promise<void>, shown: { ready?: () => Promise<void> } = {}) {
  return mount(
    defineComponent({
      setup() {
        Object.assign(shown, useLiveList({ kind: 'okglass', reload }));
        return () => h('div');
      },
    }),
  );
}

describe('useLiveList', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    setActivePinia(createPinia());
    asked.mockReset();
  });
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  it('reloads when its kind changed since the version of the last answer, not on the first', async () => {
    asked
      .mockResolvedValueOnce({ version: 5, kinds: ['okglass', 'custom'] })
      .mockResolvedValueOnce({ version: 6, kinds: ['custom'] })
      .mockResolvedValueOnce({ version: 8, kinds: ['okglass'] });
    const reload = vi.fn(() => Promise.resolve());
    const list = showList(reload);
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(reload).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(reload).toHaveBeenCalledTimes(1);
    expect(asked.mock.calls.map(([since]) => since)).toEqual([0, 5, 6]);
    list.unmount();
    await vi.advanceTimersByTimeAsync(5 * POLL_INTERVAL_MS);
    expect(asked).toHaveBeenCalledTimes(3);
  });

  it.each([
    ['the first answer comes', true, 0],
    ['no answer comes for a while', false, FIRST_ANSWER_WAIT_MS],
  ])('is ready for the first page once %s', async (_, answers, after) => {
    let answer: (value: { version: number; kinds: string[] }) => void = () => undefined;
    asked.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const shown: { ready?: () => Promise<void> } = {};
    const list = showList(() => Promise.resolve(), shown);
    let ready = false;
    void shown.ready!().then(() => (ready = true));
    await vi.advanceTimersByTimeAsync(FIRST_ANSWER_WAIT_MS - 1);
    expect(ready).toBe(false);
    if (answers) answer({ version: 3, kinds: [] });
    await vi.advanceTimersByTimeAsync(after ? 1 : 0);
    expect(ready).toBe(true);
    list.unmount();
  });

  it('keeps one question in flight when the window regains focus meanwhile', async () => {
    let answer: (value: { version: number; kinds: string[] }) => void = () => undefined;
    asked.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const list = showList(() => Promise.resolve());
    await vi.advanceTimersByTimeAsync(0);
    window.dispatchEvent(new Event('focus'));
    window.dispatchEvent(new Event('focus'));
    expect(asked).toHaveBeenCalledTimes(1);
    answer({ version: 1, kinds: [] });
    await vi.advanceTimersByTimeAsync(0);
    window.dispatchEvent(new Event('focus'));
    expect(asked).toHaveBeenCalledTimes(2);
    list.unmount();
  });

  it('waits twice as long after each failure, and the interval again after a success', async () => {
    asked
      .mockRejectedValueOnce(new Error('网络连接错误'))
      .mockRejectedValueOnce(new Error('网络连接错误'))
      .mockResolvedValue({ version: 1, kinds: [] });
    const list = showList(() => Promise.resolve());
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(2 * POLL_INTERVAL_MS - 1);
    expect(asked).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(asked).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(4 * POLL_INTERVAL_MS);
    expect(asked).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(asked).toHaveBeenCalledTimes(4);
    list.unmount();
  });

  it('does not ask under an open dialog or the lock screen', async () => {
    asked.mockResolvedValue({ version: 1, kinds: [] });
    const overlay = document.createElement('div');
    overlay.className = 'el-overlay';
    document.body.append(overlay);
    const list = showList(() => Promise.resolve());
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(asked).not.toHaveBeenCalled();
    overlay.style.display = 'none';
    useThemeConfig().themeConfig.isLockScreen = true;
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(asked).not.toHaveBeenCalled();
    useThemeConfig().themeConfig.isLockScreen = false;
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(asked).toHaveBeenCalledTimes(1);
    list.unmount();
  });

  it('leaves a change found while a dialog opened to the question after it closes', async () => {
    let answer: (value: { version: number; kinds: string[] }) => void = () => undefined;
    asked
      .mockResolvedValueOnce({ version: 1, kinds: [] })
      .mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)))
      .mockResolvedValue({ version: 2, kinds: ['okglass'] });
    const reload = vi.fn(() => Promise.resolve());
    const list = showList(reload);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(asked).toHaveBeenCalledTimes(2);
    const overlay = document.createElement('div');
    overlay.className = 'el-overlay';
    document.body.append(overlay);
    answer({ version: 2, kinds: ['okglass'] });
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(reload).not.toHaveBeenCalled();
    overlay.remove();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(reload).toHaveBeenCalledTimes(1);
    expect(asked.mock.calls.map(([since]) => since)).toEqual([0, 1, 1]);
    list.unmount();
  });
});
