import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AxiosError, type AxiosResponse } from 'axios';
import { ElMessageBox } from 'element-plus/es/components/message-box/index.mjs';
import { http, leaveToSignIn } from '@/utils/request';
import { useUnlock } from './unlock';

vi.mock('element-plus', () => ({ ElMessage: { error: vi.fn() } }));
// The session-expiry alert's box, which the client loads when first needed.
vi.mock('element-plus/es/components/message-box/index.mjs', () => ({
  ElMessageBox: { alert: vi.fn() },
}));
vi.mock('@/utils/request', async (original) => ({
  ...(await original<typeof import('@/utils/request')>()),
  leaveToSignIn: vi.fn(),
}));

function answer(body: unknown) {
  http.defaults.adapter = async (config) =>
    ({ data: body, status: 200, statusText: 'OK', headers: {}, config }) as AxiosResponse;
}

function unlockBox() {
  const onUnlocked = vi.fn();
  const box = useUnlock({
    onUnlocked,
    texts: () => ({ empty: '请输入密码', wrong: '密码错误，请重新输入' }),
  });
  box.password.value = 'typed';
  return { ...box, onUnlocked };
}

beforeEach(() => {
  vi.mocked(ElMessageBox.alert).mockReset();
  vi.mocked(leaveToSignIn).mockClear();
});
afterEach(() => {
  http.defaults.adapter = undefined;
});

describe('lock screen unlock', () => {
  it.each([
    ['an unreachable server', new AxiosError('Network Error', 'ERR_NETWORK'), '网络连接错误'],
    ['a time-out', new AxiosError('timeout of 50000ms exceeded', 'ECONNABORTED'), '网络超时'],
  ])('tells %s on the lock screen and keeps the password', async (_, failure, text) => {
    http.defaults.adapter = async () => {
      throw failure;
    };
    const box = unlockBox();
    await box.unlock();
    expect([box.error.value, box.password.value, box.busy.value]).toEqual([text, 'typed', false]);
    expect(box.onUnlocked).not.toHaveBeenCalled();
  });

  it('keeps the lock on a wrong password', async () => {
    answer({ code: 500, message: '密码错误', data: null });
    const box = unlockBox();
    await box.unlock();
    expect([box.error.value, box.password.value]).toEqual(['密码错误，请重新输入', '']);
    expect(box.onUnlocked).not.toHaveBeenCalled();
  });

  it.each([
    ['closed with its ×', () => Promise.reject('close'), 1],
    ['confirmed (the alert itself leaves)', () => Promise.resolve('confirm'), 0],
  ])(
    'leads to the sign-in page once the ended session’s alert is %s',
    async (_, closing, ownLeaves) => {
      vi.mocked(ElMessageBox.alert).mockImplementation(closing as never);
      answer({ code: 401, message: '', data: null });
      const box = unlockBox();
      await box.unlock();
      expect(box.sessionEnded.value).toBe(true);
      expect(box.onUnlocked).not.toHaveBeenCalled();
      expect(vi.mocked(leaveToSignIn)).toHaveBeenCalledTimes(ownLeaves);
    },
  );
});
