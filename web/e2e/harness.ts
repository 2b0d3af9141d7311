// Shared set-up of the browser tests: a fresh order server and the packed assets, a headless
// Chromium, and sign-in helpers that answer the captcha through the server's test hook and
// read e-mail codes from the server's outbox.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { appendFileSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

// The web build bakes the server address in (8900 for the test build); other ports serve a
// developer whose build points elsewhere.
export const API_PORT = Number(process.env.LANXI_E2E_API_PORT || 8900);
export const WEB_PORT = Number(process.env.LANXI_E2E_WEB_PORT || 8901);
export const API_ORIGIN = `http://127.0.0.1:${API_PORT}`;
export const WEB_ORIGIN = `http://127.0.0.1:${WEB_PORT}`;
/** The password of every seeded account in the test stack. */
export const SEED_PASSWORD = process.env.LANXI_SEED_PASSWORD || 'Lanxi-e2e-Seed-2026';

export type Account = 'admin' | 'reviewer' | 'store1' | 'store2';

/** The seeded accounts' e-mail addresses. */
export function emailOf(account: Account): string {
  return `${account}@lanxi.example`;
}

const repoRoot = resolve(import.meta.dirname, '../..');
const binDir = join(process.env.LANXI_BUILD_DIR || join(repoRoot, 'build'), 'bin');

export interface Stack {
  dataDir: string;
  stop(): Promise<void>;
}

function portOpen(port: number): Promise<boolean> {
  return new Promise((done) => {
    const socket = connect({ host: '127.0.0.1', port }, () => {
      socket.destroy();
      done(true);
    });
    socket.on('error', () => done(false));
  });
}

async function waitForPort(port: number, child: ChildProcess, name: string): Promise<void> {
  for (let i = 0; i < 300; i++) {
    if (child.exitCode !== null)
      throw new Error(`${name} exited with ${child.exitCode} before listening`);
    if (await portOpen(port)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${name} did not listen on ${port}`);
}

function stopChild(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    const force = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.once('exit', () => {
      clearTimeout(force);
      done();
    });
    child.kill('SIGTERM');
  });
}

function launch(name: string, args: string[], env: NodeJS.ProcessEnv): ChildProcess {
  const child = spawn(join(binDir, name), args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const prefix = `[${name}] `;
  child.stdout?.on(
    'data',
    (b: Buffer) => process.env.LANXI_E2E_VERBOSE && process.stdout.write(prefix + b),
  );
  // The order server writes a line per request; those show only with LANXI_E2E_VERBOSE, the
  // rest (errors, start-up) always.
  let partial = '';
  child.stderr?.on('data', (b: Buffer) => {
    const lines = (partial + b.toString()).split('\n');
    partial = lines.pop() ?? '';
    for (const line of lines) {
      const perRequest = line.startsWith('time=') && line.includes(' id=');
      if (!perRequest || process.env.LANXI_E2E_VERBOSE) process.stderr.write(`${prefix}${line}\n`);
    }
  });
  // scripts/e2e.sh kills whatever is listed here when the run ends, however it ends.
  if (process.env.LANXI_E2E_STATE && child.pid) {
    appendFileSync(join(process.env.LANXI_E2E_STATE, 'pids'), `${child.pid}\n`);
  }
  return child;
}

/**
 * Starts a fresh order server (new data folder, seeded with SEED_PASSWORD and the demonstration
 * stores, accounts and orders, test hooks on)
 * and asset-serve, and waits until both listen.
 */
export async function startStack(): Promise<Stack> {
  for (const port of [API_PORT, WEB_PORT]) {
    if (await portOpen(port))
      throw new Error(`port ${port} is already in use: stop what runs there`);
  }
  const base = process.env.LANXI_E2E_STATE || tmpdir();
  const dataDir = mkdtempSync(join(base, 'lanxi-e2e-'));
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    LANXI_SEED_PASSWORD: SEED_PASSWORD,
    // Many sign-ins from one address within minutes: lift the brute-force limits, which the
    // server's own tests cover.
    LANXI_LOGIN_FAILURES_PER_ACCOUNT: '1000',
    LANXI_LOGIN_FAILURES_PER_ADDRESS: '1000',
    LANXI_CAPTCHAS_PER_ADDRESS_PER_MINUTE: '1000',
    LANXI_EMAIL_CODE_INTERVAL_SECONDS: '1',
    LANXI_EMAIL_CODES_PER_ACCOUNT_PER_HOUR: '1000',
  };
  const server = launch(
    'lanxi-order-server',
    [
      '--listen',
      `127.0.0.1:${API_PORT}`,
      '--data-dir',
      dataDir,
      '--test-hooks',
      '--demo',
      '--allow-origin',
      WEB_ORIGIN,
    ],
    env,
  );
  const assets = launch('asset-serve', ['--port', String(WEB_PORT)], process.env);
  const stop = async () => {
    await Promise.all([stopChild(server), stopChild(assets)]);
    rmSync(dataDir, { recursive: true, force: true });
  };
  try {
    await Promise.all([
      waitForPort(API_PORT, server, 'lanxi-order-server'),
      waitForPort(WEB_PORT, assets, 'asset-serve'),
    ]);
  } catch (error) {
    await stop();
    throw error;
  }
  return { dataDir, stop };
}

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

/** Debian's Chromium, headless. */
export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: CHROMIUM_ARGS,
    headless: true,
  });
}

// What the pages' Content-Security-Policy refused since the last look, in every page and frame
// of every context this file opened (e2e/cspSetup.ts checks it after each test).
const violations: string[] = [];

/** Takes the policy violations reported so far. */
export function takeCspViolations(): string[] {
  return violations.splice(0);
}

/** A fresh browser profile (no cookies, no storage) with one page. */
export async function newPage(
  browser: Browser,
  // A full-HD window, where every list shows the columns the tests read; the smaller store
  // screens are the layout test's (e2e/layout.e2e.ts).
  viewport = { width: 1920, height: 1080 },
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ viewport, baseURL: WEB_ORIGIN });
  await context.exposeBinding('__lanxiCspViolation', ({ frame }, text: string) => {
    violations.push(`${frame.url()}: ${text}`);
  });
  await context.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      const report = (window as unknown as Record<string, (text: string) => void>)
        .__lanxiCspViolation;
      report?.(
        `${e.effectiveDirective} blocked ${e.blockedURI} at ${e.sourceFile}:${e.lineNumber}`,
      );
    });
  });
  // The machine is shared with builds: allow for a slow first page load.
  context.setDefaultTimeout(60_000);
  const page = await context.newPage();
  return { context, page };
}

interface Envelope<T> {
  code: number;
  message: string;
  data: T;
}

async function api<T>(path: string, init?: RequestInit): Promise<Envelope<T>> {
  const response = await fetch(`${API_ORIGIN}/api/v1/${path}`, init);
  return (await response.json()) as Envelope<T>;
}

/** The characters of captcha `key`, through the server's test hook. */
export async function captchaAnswer(key: string): Promise<string> {
  const answer = await api<{ code: string }>(`test/captcha?key=${encodeURIComponent(key)}`);
  if (answer.code !== 0) throw new Error(`captcha hook refused: ${answer.message}`);
  return answer.data.code;
}

/** Signs in over the API alone; gives the token (for set-up steps outside the page). */
export async function apiToken(account: Account, password = SEED_PASSWORD): Promise<string> {
  const captcha = await api<{ key: string }>('pub/captcha/get');
  const verifyCode = await captchaAnswer(captcha.data.key);
  const result = await api<{ token: string }>('system/login', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username: account, password, verifyCode, verifyKey: captcha.data.key }),
  });
  if (result.code !== 0) throw new Error(`sign-in of ${account} refused: ${result.message}`);
  return result.data.token;
}

/**
 * Ends every live session of `account` (as an administrator, through the API), so that a test
 * that counts that account's sessions starts from none whatever the files before it left open.
 */
export async function endSessions(account: Account): Promise<void> {
  const headers = { Authorization: `Bearer ${await apiToken('admin')}` };
  const live = await api<{ list: { id: number }[] }>(
    `system/online/list?pageNum=1&pageSize=1000&userName=${account}`,
    { headers },
  );
  const ids = live.data.list.map((row) => row.id);
  if (ids.length === 0) return;
  const ended = await api('system/online/forceLogout', {
    method: 'DELETE',
    headers: { ...headers, 'Content-Type': 'application/json' },
    body: JSON.stringify({ ids }),
  });
  if (ended.code !== 0) throw new Error(`sessions of ${account} not ended: ${ended.message}`);
}

/** The key of the captcha the sign-in page shows now (new once the picture has loaded). */
export async function shownCaptchaKey(page: Page, previous = ''): Promise<string> {
  const img = page.locator('img.login-content-code');
  await page.waitForFunction((old) => {
    const el = document.querySelector('img.login-content-code');
    const key = el?.getAttribute('data-key') ?? '';
    return key !== '' && key !== old;
  }, previous);
  return (await img.getAttribute('data-key')) ?? '';
}

/** Fills the account form of the sign-in page (the page must show it) without submitting. */
export async function fillAccountForm(
  page: Page,
  account: string,
  password = SEED_PASSWORD,
): Promise<void> {
  const key = await shownCaptchaKey(page);
  await page.fill('input[name="username"]', account);
  await page.fill('input[name="password"]', password);
  await page.fill('input[name="verifyCode"]', await captchaAnswer(key));
}

/** Signs in through the account form and waits until the first page is open. */
export async function signIn(
  page: Page,
  account: Account = 'store1',
  password = SEED_PASSWORD,
): Promise<void> {
  await page.goto('/login');
  await fillAccountForm(page, account, password);
  await page.getByRole('button', { name: '登 录' }).click();
  await page.waitForURL((url) => url.pathname !== '/login');
}

/** The login code of the newest outbox mail to `email` that was not in `seen`. */
export async function waitForEmailCode(
  dataDir: string,
  email: string,
  seen: Set<string> = new Set(),
): Promise<string> {
  const outbox = join(dataDir, 'outbox');
  for (let i = 0; i < 100; i++) {
    let files: string[] = [];
    try {
      files = readdirSync(outbox)
        .filter((f) => f.endsWith('.eml') && !seen.has(f))
        .sort();
    } catch {
      // no mail yet
    }
    for (const file of files.reverse()) {
      const code = emailCode(readFileSync(join(outbox, file), 'utf8'), email);
      if (code) return code;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`no code mailed to ${email}`);
}

/** The outbox files present now, so a later wait finds only new mail. */
export function outboxFiles(dataDir: string): Set<string> {
  try {
    return new Set(readdirSync(join(dataDir, 'outbox')));
  } catch {
    return new Set();
  }
}

/** The first run of digits in the body of a mail to `email`, or null. */
export function emailCode(message: string, email: string): string | null {
  const [head, ...rest] = message.split(/\r?\n\r?\n/);
  if (!new RegExp(`^To:.*${email.replace(/[.]/g, '\\.')}`, 'im').test(head)) return null;
  let body = rest.join('\n\n');
  if (/^Content-Transfer-Encoding:\s*base64/im.test(head)) {
    body = Buffer.from(body.replace(/\s+/g, ''), 'base64').toString('utf8');
  }
  return /\d{4,8}/.exec(body)?.[0] ?? null;
}

/** Signs in through the e-mail form with the code from the outbox. */
export async function signInByEmail(page: Page, dataDir: string, account: Account): Promise<void> {
  await page.goto('/login');
  await page.getByRole('tab', { name: '邮箱验证码登录' }).click();
  await page.fill('input[name="userName"]', account);
  await page.fill('input[name="email"]', emailOf(account));
  const seen = outboxFiles(dataDir);
  await page.getByRole('button', { name: '获取验证码' }).click();
  await page.fill('input[name="code"]', await waitForEmailCode(dataDir, emailOf(account), seen));
  await page.getByRole('button', { name: '登录', exact: true }).click();
  await page.waitForURL((url) => url.pathname !== '/login');
}

/** A node of the menu tree the session keeps. */
export interface Menu {
  path: string;
  meta?: { title?: string; isLink?: string; isHide?: boolean | number };
  children?: Menu[];
}

/**
 * The plain pages of a menu tree (no parameters, no links, no children) in menu order; the
 * branches hidden from the menu only when asked for.
 */
export function plainPages(menus: Menu[], withHidden = false): string[] {
  const paths: string[] = [];
  const walk = (list: Menu[]) => {
    for (const m of list) {
      if (m.meta?.isHide && !withHidden) continue;
      if (m.children?.length) walk(m.children);
      else if (!m.path.includes(':') && !m.meta?.isLink) paths.push(m.path);
    }
  };
  walk(menus);
  return paths;
}

/**
 * Runs SQL on the test server's SQLite database (data planted behind the server's checks, or a
 * session's clock moved), waiting out the server's own writes.
 */
export function runSql(dataDir: string, sql: string): string {
  return execFileSync(
    'sqlite3',
    ['-cmd', '.timeout 5000', join(dataDir, 'lanxi-order-server.db'), sql],
    { encoding: 'utf8' },
  );
}

/** The session values the client keeps for the signed-in user. */
export async function sessionState(page: Page): Promise<{
  token: string | undefined;
  userInfo: Record<string, unknown> | null;
  userMenu: unknown[] | null;
  permissions: string[] | null;
}> {
  const cookies = await page.context().cookies();
  const token = cookies.find((c) => c.name === 'token')?.value;
  const stored = await page.evaluate(() => ({
    userInfo: sessionStorage.getItem('userInfo'),
    userMenu: sessionStorage.getItem('userMenu'),
    permissions: sessionStorage.getItem('permissions'),
  }));
  const parse = (text: string | null) => (text === null ? null : JSON.parse(text));
  return {
    token: token === undefined ? undefined : decodeURIComponent(token),
    userInfo: parse(stored.userInfo),
    userMenu: parse(stored.userMenu),
    permissions: parse(stored.permissions),
  };
}

/** Counts the requests to one server path while `action` runs. */
export async function countRequests(
  page: Page,
  path: string,
  action: () => Promise<void>,
): Promise<number> {
  let count = 0;
  const listener = (request: { url(): string; method(): string }) => {
    if (request.method() !== 'OPTIONS' && new URL(request.url()).pathname === path) count++;
  };
  page.on('request', listener);
  try {
    await action();
  } finally {
    page.off('request', listener);
  }
  return count;
}

/** The texts of the toasts shown now. */
export async function toasts(page: Page): Promise<string[]> {
  return page.locator('.el-message__content').allInnerTexts();
}
