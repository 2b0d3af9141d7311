import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  AxiosError,
  AxiosHeaders,
  CanceledError,
  type AxiosResponse,
  type InternalAxiosRequestConfig,
} from 'axios';
import { ElMessage } from 'element-plus';
import { ElMessageBox } from 'element-plus/es/components/message-box/index.mjs';
import {
  apiClient,
  BACKGROUND_HEADER,
  http,
  inBackground,
  quietRequest,
  reportFailure,
  SessionExpiredError,
  transportFailureText,
} from './request';
import { sessionStore } from './storage';

vi.mock('element-plus', () => ({ ElMessage: { error: vi.fn() } }));
// The expiry alert's box is loaded when first needed.
vi.mock('element-plus/es/components/message-box/index.mjs', () => ({
  ElMessageBox: { alert: vi.fn() },
}));

type Seen = { config?: InternalAxiosRequestConfig };

// Answers every request of `http` with the given body, recording what was sent.
function answer(body: unknown, seen: Seen = {}): Seen {
  http.defaults.adapter = async (config) => {
    seen.config = config;
    return { data: body, status: 200, statusText: 'OK', headers: {}, config } as AxiosResponse;
  };
  return seen;
}

function responseError(status: number, statusText: string, data: unknown): AxiosError {
  const config = { headers: new AxiosHeaders() } as InternalAxiosRequestConfig;
  const response = { status, statusText, data, headers: {}, config } as AxiosResponse;
  return new AxiosError(
    `Request failed with status code ${status}`,
    'ERR_BAD_RESPONSE',
    config,
    {},
    response,
  );
}

describe('transportFailureText', () => {
  it.each([
    ['time-out', new AxiosError('timeout of 50000ms exceeded', 'ECONNABORTED'), '网络超时'],
    ['unreachable server', new AxiosError('Network Error', 'ERR_NETWORK'), '网络连接错误'],
    [
      'error status with a body',
      responseError(500, 'Internal Server Error', 'boom'),
      'Internal Server Error',
    ],
    [
      'HTTP 401 is a transport failure',
      responseError(401, 'Unauthorized', { code: 401 }),
      'Unauthorized',
    ],
    ['error status without a body', responseError(404, 'Not Found', ''), '接口路径找不到'],
    ['cancelled request', new CanceledError(), null],
    ['no response, other message', new AxiosError('aborted', 'ECONNABORTED'), null],
  ])('%s', (_name, error, expected) => {
    expect(transportFailureText(error)).toBe(expected);
  });
});

describe('apiClient', () => {
  beforeEach(() => {
    sessionStore.clear();
    vi.mocked(ElMessage.error).mockClear();
    vi.mocked(ElMessageBox.alert).mockReset();
  });
  afterEach(() => {
    http.defaults.adapter = undefined;
  });

  it('fulfils with the whole envelope on code 0, data null included', async () => {
    answer({ code: 0, message: '', data: null });
    await expect(apiClient({ url: '/api/v1/x', method: 'get' })).resolves.toEqual({
      code: 0,
      message: '',
      data: null,
    });
    expect(ElMessage.error).not.toHaveBeenCalled();
  });

  it('shows the message of a refusal once and rejects with it', async () => {
    answer({ code: 500, message: '订单不存在', data: null });
    await expect(apiClient({ url: '/api/v1/x', method: 'get' })).rejects.toThrow('订单不存在');
    expect(ElMessage.error).toHaveBeenCalledTimes(1);
    expect(ElMessage.error).toHaveBeenCalledWith('订单不存在');
  });

  it('on code 401 opens the alert; confirming clears the session and reloads at the root', async () => {
    let confirm: () => void = () => undefined;
    vi.mocked(ElMessageBox.alert).mockReturnValue(
      new Promise((resolve) => (confirm = () => resolve('confirm'))) as never,
    );
    sessionStore.set('token', 'old');
    sessionStore.set('userMenu', []);
    answer({ code: 401, message: 'expired', data: null });
    await expect(apiClient({ url: '/api/v1/x', method: 'get' })).rejects.toThrow();
    await vi.waitFor(() =>
      expect(ElMessageBox.alert).toHaveBeenCalledWith('登录状态已过期，请重新登录', '提示', {
        confirmButtonText: '确定',
      }),
    );
    expect(ElMessage.error).not.toHaveBeenCalled();
    expect(sessionStore.get('token')).toBe('old');
    confirm();
    await vi.waitFor(() => expect(sessionStore.get('token')).toBeUndefined());
    expect(sessionStore.get('userMenu')).toBeNull();
  });

  it('closing the 401 alert another way keeps the session', async () => {
    vi.mocked(ElMessageBox.alert).mockRejectedValue('close');
    sessionStore.set('token', 'kept');
    answer({ code: 401, message: '', data: null });
    await expect(apiClient({ url: '/api/v1/x', method: 'get' })).rejects.toThrow();
    await Promise.resolve();
    expect(sessionStore.get('token')).toBe('kept');
  });

  it('opens one alert for calls that meet the ended session while it is open', async () => {
    let close: () => void = () => undefined;
    vi.mocked(ElMessageBox.alert).mockReturnValue(
      new Promise((_, reject) => (close = () => reject('close'))) as never,
    );
    answer({ code: 401, message: '', data: null });
    const failures = await Promise.all(
      [1, 2].map(() => apiClient({ url: '/api/v1/x', method: 'get' }).catch((e: unknown) => e)),
    );
    await vi.waitFor(() => expect(ElMessageBox.alert).toHaveBeenCalledTimes(1));
    close();
    const answers = failures.map((e) => (e as SessionExpiredError).answered);
    await expect(Promise.all(answers)).resolves.toEqual([false, false]);

    // Once closed, the next call that meets the ended session asks again.
    vi.mocked(ElMessageBox.alert).mockRejectedValue('close');
    await apiClient({ url: '/api/v1/x', method: 'get' }).catch(() => undefined);
    await vi.waitFor(() => expect(ElMessageBox.alert).toHaveBeenCalledTimes(2));
  });

  it('sends the bearer token, the encoded query and JSON only with a body', async () => {
    sessionStore.set('token', 'abc');
    const seen = answer({ code: 0, message: '', data: null });
    await apiClient({
      url: '/api/v1/order/okglass/list',
      method: 'get',
      params: { pageNum: 2, pageSize: 10, customerName: '' },
    });
    expect(seen.config?.headers.get('Authorization')).toBe('Bearer abc');
    expect(seen.config?.headers.has('Content-Type')).toBe(false);
    expect(http.getUri(seen.config)).toContain(
      '/api/v1/order/okglass/list?pageNum=2&pageSize=10&customerName=',
    );

    await apiClient({ url: '/api/v1/order/okglass/export', method: 'put', data: { ids: [1] } });
    expect(seen.config?.headers.get('Content-Type')).toBe('application/json');
    expect(seen.config?.timeout).toBe(50_000);
  });

  it('sends no Authorization header while signed out', async () => {
    const seen = answer({ code: 0, message: '', data: null });
    await apiClient({ url: '/api/v1/pub/captcha/get', method: 'get' });
    expect(seen.config?.headers.has('Authorization')).toBe(false);
  });

  it('shows one toast for a transport failure and none for a cancelled call', async () => {
    http.defaults.adapter = async () => {
      throw new AxiosError('Network Error', 'ERR_NETWORK');
    };
    await expect(apiClient({ url: '/api/v1/x', method: 'get' })).rejects.toThrow('Network Error');
    expect(ElMessage.error).toHaveBeenCalledExactlyOnceWith('网络连接错误');

    vi.mocked(ElMessage.error).mockClear();
    http.defaults.adapter = async () => {
      throw new CanceledError();
    };
    await expect(apiClient({ url: '/api/v1/x', method: 'get' })).rejects.toThrow();
    expect(ElMessage.error).not.toHaveBeenCalled();
  });
});

describe('background requests', () => {
  beforeEach(() => {
    vi.mocked(ElMessage.error).mockClear();
    vi.mocked(ElMessageBox.alert).mockReset();
  });
  afterEach(() => {
    http.defaults.adapter = undefined;
  });

  it('marks the requests a background task starts, and only those', async () => {
    const marks: (string | undefined)[] = [];
    http.defaults.adapter = async (config) => {
      marks.push(config.headers.get(BACKGROUND_HEADER)?.toString());
      const data = { code: 0, message: '', data: null };
      return { data, status: 200, statusText: 'OK', headers: {}, config } as AxiosResponse;
    };
    await apiClient({ url: '/api/v1/a', method: 'get' });
    await inBackground(async () => {
      await apiClient({ url: '/api/v1/b', method: 'get' });
      await apiClient({ url: '/api/v1/c', method: 'get' });
    });
    await quietRequest({ url: '/api/v1/d', method: 'get' });
    await apiClient({ url: '/api/v1/e', method: 'get' });
    // A task that fails ends its marking too.
    await inBackground(() => Promise.reject(new Error('x'))).catch(() => undefined);
    await apiClient({ url: '/api/v1/f', method: 'get' });
    expect(marks).toEqual([undefined, '1', '1', '1', undefined, undefined]);
  });

  it('a quiet request shows no refusal, but an ended session gets the expiry alert', async () => {
    vi.mocked(ElMessageBox.alert).mockRejectedValue('close');
    answer({ code: 1, message: '忙', data: null });
    await expect(quietRequest({ url: '/api/v1/x', method: 'get' })).rejects.toThrow('忙');
    expect(ElMessage.error).not.toHaveBeenCalled();
    expect(ElMessageBox.alert).not.toHaveBeenCalled();

    answer({ code: 401, message: '', data: null });
    await expect(quietRequest({ url: '/api/v1/x', method: 'get' })).rejects.toBeInstanceOf(
      SessionExpiredError,
    );
    await vi.waitFor(() =>
      expect(ElMessageBox.alert).toHaveBeenCalledWith('登录状态已过期，请重新登录', '提示', {
        confirmButtonText: '确定',
      }),
    );
    expect(ElMessage.error).not.toHaveBeenCalled();
  });
});

describe('reportFailure', () => {
  beforeEach(() => {
    vi.mocked(ElMessage.error).mockClear();
    vi.mocked(ElMessageBox.alert)
      .mockReset()
      .mockReturnValue(new Promise(() => undefined) as never);
  });
  afterEach(() => {
    http.defaults.adapter = undefined;
  });

  it.each([
    ['a refusal', { code: 500, message: '订单不存在' }, ['订单不存在', '导出失败: 订单不存在']],
    ['an ended session', { code: 401, message: 'session expired' }, []],
  ])('after %s, adds its own text only while the session lives', async (_, envelope, toasts) => {
    answer({ ...envelope, data: null });
    const error = await apiClient({ url: '/api/v1/x', method: 'get' }).catch((e: unknown) => e);
    reportFailure(error, (message) => `导出失败: ${message}`);
    expect(vi.mocked(ElMessage.error).mock.calls.map(([text]) => text)).toEqual(toasts);
  });

  it('shows a fixed text, or the message of a failure outside the client', () => {
    reportFailure(new Error('磁盘已满'), '更新导出状态失败');
    reportFailure(new Error('磁盘已满'), (message) => `导出失败: ${message}`);
    expect(vi.mocked(ElMessage.error).mock.calls.map(([text]) => text)).toEqual([
      '更新导出状态失败',
      '导出失败: 磁盘已满',
    ]);
  });
});
