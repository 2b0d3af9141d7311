// The client's cost of 查询 on the OK-lens list: from the click to the rows painted, the part of
// it after the server's answer is in, and the server's own time from its request line, at 10 and
// 100 rows a page over LANXI_BENCH_ROWS orders of each kind (1,000,000 by default, bulk-loaded
// by the server benchmark's SQL). Needs the build (LANXI_BUILD_DIR, default ../build: the order
// server, asset-serve and the packed web build, which talks to 127.0.0.1:8900), sqlite3 and
// Debian's Chromium; run it in a network namespace of its own:
//   unshare -n bash -c 'ip link set lo up && npm run bench -- redraw'
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, type Page } from 'playwright-core';

const web = resolve(import.meta.dirname, '..');
const bin = join(process.env.LANXI_BUILD_DIR || resolve(web, '../build'), 'bin');
const ROWS = Number(process.env.LANXI_BENCH_ROWS || 1_000_000);
const PRESSES = 30;
const WARMUP = 3;
const PASSWORD = 'bench-redraw-1';
const API = 'http://127.0.0.1:8900';

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function listening(port: number): Promise<void> {
  for (let i = 0; i < 600; i++) {
    const open = await new Promise<boolean>((done) => {
      const socket = connect({ host: '127.0.0.1', port }, () => {
        socket.destroy();
        done(true);
      });
      socket.on('error', () => done(false));
    });
    if (open) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`nothing listens on ${port}`);
}

async function json<T>(path: string, init?: RequestInit): Promise<T> {
  const envelope = (await (await fetch(`${API}/api/v1/${path}`, init)).json()) as {
    code: number;
    message: string;
    data: T;
  };
  if (envelope.code !== 0) throw new Error(`${path}: ${envelope.message}`);
  return envelope.data;
}

/** Signs in through the form, the captcha answered by the server's test hook. */
async function signIn(page: Page) {
  await page.goto('/login');
  await page.waitForFunction(() =>
    document.querySelector('img.login-content-code')?.getAttribute('data-key'),
  );
  const key = (await page.locator('img.login-content-code').getAttribute('data-key')) ?? '';
  const { code } = await json<{ code: string }>(`test/captcha?key=${encodeURIComponent(key)}`);
  await page.fill('input[name="username"]', 'admin');
  await page.fill('input[name="password"]', PASSWORD);
  await page.fill('input[name="verifyCode"]', code);
  await page.getByRole('button', { name: '登 录' }).click();
  await page.waitForURL((url) => url.pathname !== '/login');
}

async function closeReminder(page: Page) {
  const box = page.locator('.el-message-box', { hasText: '待处理订单提醒' });
  if (await box.isVisible()) {
    await box.getByRole('button', { name: '我知道了' }).click();
    await box.waitFor({ state: 'hidden' });
  }
}

/**
 * One press of 查询, timed in the page: the answer's end (resource timing) and the frame after
 * the list took it (the first change of the list's DOM after the answer, two frames on), each
 * in milliseconds after the click.
 */
function press(page: Page): Promise<{ answer: number; worked: number; painted: number }> {
  return page.evaluate(
    () =>
      new Promise<{ answer: number; worked: number; painted: number }>((done) => {
        const list = document.querySelector('.okglass-order-list')!;
        const button = [...list.querySelectorAll('button')].find(
          (b) => b.textContent?.trim() === '查询',
        )!;
        let answer = 0;
        const resources = new PerformanceObserver((entries) => {
          for (const e of entries.getEntries() as PerformanceResourceTiming[]) {
            if (e.name.includes('/order/okglass/list') && e.startTime >= start)
              answer = e.responseEnd;
          }
        });
        resources.observe({ type: 'resource' });
        const changes = new MutationObserver(() => {
          if (!loadingEnded()) return;
          changes.disconnect();
          // The rows are in the DOM: style and layout forced now give the end of the work.
          void document.body.offsetHeight;
          const worked = performance.now();
          // The frame that paints them, and the moment after it.
          requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => {
              const painted = performance.now();
              // The resource entry is delivered apart from the answer: wait for it.
              const finish = () => {
                if (!answer) return setTimeout(finish, 5);
                resources.disconnect();
                done({ answer: answer - start, worked: worked - start, painted: painted - start });
              };
              finish();
            };
            channel.port2.postMessage(0);
          });
        });
        // The loading mask goes when the rows are in (the rows of an unchanged page are kept).
        const loadingEnded = () =>
          !list.querySelector('.el-loading-mask') ||
          !!list.querySelector(
            '.el-loading-mask.el-loading-fade-leave-active, .el-loading-fade-leave-from',
          );
        changes.observe(list, { subtree: true, childList: true, attributes: true });
        const start = performance.now();
        button.click();
      }),
  );
}

export default async function redraw() {
  const work = mkdtempSync(join(tmpdir(), 'lanxi-redraw-'));
  const children: ChildProcess[] = [];
  const env = { ...process.env, LANXI_SEED_PASSWORD: PASSWORD };
  try {
    const db = join(work, 'bench.db');
    const server = join(bin, 'lanxi-order-server');
    // The demonstration stores and accounts: the bulk load spreads the orders over the stores.
    execFileSync(server, ['--database', `sqlite:${db}`, '--data-dir', work, '--demo', 'seed'], {
      env,
    });
    const load = readFileSync(resolve(web, '../server/bench/orders/load_sqlite.sql'), 'utf8')
      .replaceAll('@ROWS@', String(ROWS))
      .replaceAll('@LOGROWS@', '1000');
    const loadStart = performance.now();
    execFileSync('sqlite3', [db], { input: load, maxBuffer: 1 << 26 });
    console.log(
      `loaded ${ROWS} orders of each kind in ${((performance.now() - loadStart) / 1000).toFixed(0)} s`,
    );

    // The server's duration of each list request, from its request lines.
    const durations: number[] = [];
    const api = spawn(
      server,
      [
        '--database',
        `sqlite:${db}`,
        '--data-dir',
        work,
        '--listen',
        '127.0.0.1:8900',
        '--test-hooks',
        '--allow-origin',
        'http://127.0.0.1:8901',
      ],
      { env, stdio: ['ignore', 'ignore', 'pipe'] },
    );
    children.push(api);
    let partial = '';
    api.stderr?.on('data', (b: Buffer) => {
      const lines = (partial + b.toString()).split('\n');
      partial = lines.pop() ?? '';
      for (const line of lines) {
        const found = line.match(/path=\/api\/v1\/order\/okglass\/list\S* .*duration=([\d.]+)s/);
        if (found) durations.push(Number(found[1]) * 1000);
      }
    });
    children.push(spawn(join(bin, 'asset-serve'), ['--port', '8901'], { stdio: 'ignore' }));
    await Promise.all([listening(8900), listening(8901)]);

    const browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      args: ['--no-sandbox', '--disable-dev-shm-usage'],
    });
    const context = await browser.newContext({
      viewport: { width: 1366, height: 768 },
      baseURL: 'http://127.0.0.1:8901',
    });
    context.setDefaultTimeout(120_000);
    const page = await context.newPage();
    await signIn(page);
    await page.goto('/order/okglassOrder');
    await page.waitForLoadState('networkidle');
    await closeReminder(page);
    for (const size of [10, 100]) {
      // The shared pagination offers up to 50 a page: the list asks for 100 by a rewritten query.
      if (size !== 10) {
        await page.route('**/api/v1/order/okglass/list?**', (route) =>
          route.continue({ url: route.request().url().replace('pageSize=10', `pageSize=${size}`) }),
        );
      }
      const total: number[] = [];
      const client: number[] = [];
      const answered: number[] = [];
      const server: number[] = [];
      for (let i = 0; i < WARMUP + PRESSES; i++) {
        // The mask of the press before has faded out.
        await page.waitForFunction(
          () => !document.querySelector('.okglass-order-list .el-loading-mask'),
        );
        const seen = durations.length;
        const { answer, worked, painted } = await press(page);
        await page.waitForTimeout(100);
        await closeReminder(page);
        if (i < WARMUP) continue;
        total.push(painted);
        answered.push(answer);
        client.push(worked - answer);
        server.push(durations[seen] ?? Number.NaN);
      }
      const f = (v: number[]) => median(v).toFixed(2);
      console.log(
        `${size} rows, p50 of ${PRESSES}: click to rows painted ${f(total)} ms, answer in at ${f(answered)} ms, client work after it ${f(client)} ms, server ${f(server)} ms`,
      );
    }
    await browser.close();
  } finally {
    for (const child of children) child.kill('SIGTERM');
    rmSync(work, { recursive: true, force: true });
  }
}
