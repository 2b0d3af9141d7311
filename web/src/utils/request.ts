import axios, { AxiosError, type AxiosResponse } from 'axios';
import { ElMessage } from 'element-plus';
import { encodeQuery } from './encodeQuery';
import { getToken, sessionStore } from './storage';

/** Every answer of the order server. */
export interface ApiEnvelope<T = unknown> {
  code: number;
  message: string;
  data: T;
}

export interface ApiRequest {
  url: string;
  method: 'get' | 'post' | 'put' | 'delete';
  params?: object;
  data?: object | FormData;
}

/** A refusal by the server (`code` other than 0 and 401); its message has been shown. */
export class ApiError extends Error {
  constructor(
    message: string,
    readonly code: number,
  ) {
    super(message);
    this.name = 'ApiError';
  }
}

/** The envelope code of a refused change to a record that changed since the client read it. */
export const CHANGED_MEANWHILE = 409;

/** Whether a failed call was refused because its record changed since it was read. */
export function changedMeanwhile(error: unknown): boolean {
  return error instanceof ApiError && error.code === CHANGED_MEANWHILE;
}

/** The session ended (`code` 401); the expiry alert is the only reaction. */
export class SessionExpiredError extends Error {
  /**
   * @param answered settles when the expiry alert closes: true when the user pressed "确定"
   *   (the session is then cleared and the sign-in page on its way), false for any other way.
   */
  constructor(readonly answered: Promise<boolean> = Promise.resolve(false)) {
    super('session expired');
    this.name = 'SessionExpiredError';
  }
}

export const http = axios.create({
  baseURL: import.meta.env.VITE_API_BASE_URL,
  timeout: 50_000,
  withCredentials: false,
  paramsSerializer: { serialize: (params) => encodeQuery(params) },
});

/**
 * Marks a read the client makes on its own (polling, a reload the change feed asked for): the
 * server does not count it as the user's activity, so an unattended page still reaches the
 * session's idle time-out. The server ignores it on writes.
 */
export const BACKGROUND_HEADER = 'X-Lanxi-Background';

// Background tasks under way: every request they start carries the mark.
let backgroundTasks = 0;

/**
 * Runs `task` as the client's own work: the requests it starts (until it settles) are marked
 * with `BACKGROUND_HEADER`. A request the user starts meanwhile is marked too; a read then
 * merely renews nothing, and the user's next step does.
 */
export async function inBackground<T>(task: () => Promise<T>): Promise<T> {
  backgroundTasks++;
  try {
    return await task();
  } finally {
    backgroundTasks--;
  }
}

http.interceptors.request.use((config) => {
  // Read at every request: sign-in, sign-out and the personal centre change it at any time.
  const token = getToken();
  if (token) config.headers.set('Authorization', `Bearer ${token}`);
  if (backgroundTasks > 0) config.headers.set(BACKGROUND_HEADER, '1');
  // A form (a file upload) gets its multipart type and boundary from the browser.
  if (config.data !== undefined && !(config.data instanceof FormData)) {
    config.headers.set('Content-Type', 'application/json');
  } else config.headers.delete('Content-Type');
  return config;
});

/** The toast text for a failure without an envelope, or null when nothing is to be shown. */
export function transportFailureText(error: unknown): string | null {
  if (axios.isCancel(error)) return null;
  const failure = error as Partial<AxiosError>;
  const message = failure.message ?? '';
  if (message.includes('timeout')) return '网络超时';
  if (message === 'Network Error') return '网络连接错误';
  const response = failure.response;
  if (!response) return null;
  const body = response.data;
  const empty = body === undefined || body === null || body === '';
  return empty ? '接口路径找不到' : response.statusText || String(response.status);
}

/** Clears the session and loads the application anew at "/", which shows the sign-in page. */
export function leaveToSignIn(): void {
  sessionStore.clear();
  window.location.href = '/';
}

// The open expiry alert: calls that meet the ended session while it is open share it.
let expiryAlert: Promise<boolean> | undefined;

function sessionExpired(): Promise<boolean> {
  // The message box comes with the first alert: the sign-in page does without it.
  expiryAlert ??= import('element-plus/es/components/message-box/index.mjs')
    .then(({ ElMessageBox }) =>
      ElMessageBox.alert('登录状态已过期，请重新登录', '提示', { confirmButtonText: '确定' }),
    )
    .then(() => {
      leaveToSignIn();
      return true;
    })
    // Closing the box another way keeps the session and the page as they are.
    .catch(() => false)
    .finally(() => {
      expiryAlert = undefined;
    });
  return expiryAlert;
}

function unwrap<T>(response: AxiosResponse<ApiEnvelope<T>>): ApiEnvelope<T> {
  return checkEnvelope(response.data);
}

function checkEnvelope<T>(envelope: ApiEnvelope<T>): ApiEnvelope<T> {
  if (envelope?.code === 0) return envelope;
  if (envelope?.code === 401) throw new SessionExpiredError(sessionExpired());
  const message = envelope?.message ?? '';
  ElMessage.error(message);
  throw new ApiError(message, envelope?.code ?? -1);
}

/**
 * Calls one server operation. Fulfils with the whole envelope when `code` is 0; otherwise the
 * failure has already been shown to the user and the promise rejects.
 */
export async function apiClient<T = unknown>(req: ApiRequest): Promise<ApiEnvelope<T>> {
  let response: AxiosResponse<ApiEnvelope<T>>;
  try {
    response = await http.request<ApiEnvelope<T>>(req);
  } catch (error) {
    const text = transportFailureText(error);
    if (text) ElMessage.error(text);
    throw error;
  }
  return unwrap(response);
}

/**
 * Calls an operation that answers with a file (an order's attachment) and fulfils with its bytes.
 * A refusal comes as the envelope instead of the file: shown and thrown as by `apiClient`.
 */
export async function apiFile(req: ApiRequest): Promise<Blob> {
  let response: AxiosResponse<Blob>;
  try {
    response = await http.request<Blob>({ ...req, responseType: 'blob' });
  } catch (error) {
    const text = transportFailureText(error);
    if (text) ElMessage.error(text);
    throw error;
  }
  const blob = response.data;
  if (blob.type.startsWith('application/json')) {
    checkEnvelope(JSON.parse(await blob.text()) as ApiEnvelope<unknown>);
  }
  return blob;
}

/**
 * A background read that shows nothing when it fails (its caller asks again later), except an
 * ended session, which shows the usual expiry alert. Marked with `BACKGROUND_HEADER`.
 */
export function quietRequest<T = unknown>(req: ApiRequest): Promise<ApiEnvelope<T>> {
  return inBackground(async () => {
    const envelope = (await http.request<ApiEnvelope<T>>(req)).data;
    if (envelope?.code === 0) return envelope;
    if (envelope?.code === 401) throw new SessionExpiredError(sessionExpired());
    throw new ApiError(envelope?.message ?? '', envelope?.code ?? -1);
  });
}

/** The text of a failure for a caller's own message: the server's or the transport's words. */
export function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * Shows a caller's own failure text for a failed call, unless the session ended: then the
 * expiry alert already shown by `apiClient` is the only reaction. Every view reports its own
 * failure texts through this.
 */
export function reportFailure(error: unknown, text: string | ((message: string) => string)): void {
  if (error instanceof SessionExpiredError) return;
  ElMessage.error(typeof text === 'function' ? text(failureText(error)) : text);
}

export default apiClient;
