import { orderChanges, type FeedVersion, type OrderChangesData } from '@/api/order/common';
import { nextDelay } from './liveList';

/** How long a list's first page waits for the feed's first answer. */
export const FIRST_ANSWER_WAIT_MS = 1000;

/** Hears every answer after the first (the first only says where the feed stands). */
export type FeedWatcher = (answer: OrderChangesData) => void;

/**
 * The change feed of the signed-in user: one question in flight, every interval and at once
 * when the window regains focus, waiting longer after failures. It runs while anyone uses it
 * (the shell for the notices, a shown list for its reloads), and each answer goes to every
 * watcher; the version only moves forward, so nothing an answer told is told again.
 */
export function createOrderFeed(ask: (since?: FeedVersion) => Promise<OrderChangesData>) {
  let version: FeedVersion | undefined;
  let failures = 0;
  let inFlight = false;
  let users = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let firstAnswer: Promise<void> | undefined;
  const watchers = new Set<FeedWatcher>();

  function schedule() {
    clearTimeout(timer);
    if (users > 0) timer = setTimeout(() => void question(), nextDelay(failures));
  }

  async function question(): Promise<void> {
    if (inFlight || users === 0) return;
    inFlight = true;
    try {
      const answer = await ask(version);
      failures = 0;
      const known = version !== undefined;
      version = answer.version;
      if (known) {
        for (const watcher of [...watchers]) {
          try {
            watcher(answer);
          } catch {
            // One watcher's fault leaves the others their answer.
          }
        }
      }
    } catch {
      failures++;
    } finally {
      inFlight = false;
      schedule();
    }
  }

  const onFocus = () => void question();

  /** Starts using the feed; the returned function ends this use. */
  function start(): () => void {
    users++;
    if (users === 1) {
      window.addEventListener('focus', onFocus);
      const asking = question();
      if (!firstAnswer) {
        firstAnswer = Promise.race([
          asking,
          new Promise<void>((resolve) => setTimeout(resolve, FIRST_ANSWER_WAIT_MS)),
        ]);
      }
    }
    let ended = false;
    return () => {
      if (ended) return;
      ended = true;
      users--;
      if (users > 0) return;
      clearTimeout(timer);
      window.removeEventListener('focus', onFocus);
    };
  }

  /** Hears the answers until the returned function is called. */
  function watch(watcher: FeedWatcher): () => void {
    watchers.add(watcher);
    return () => watchers.delete(watcher);
  }

  return {
    start,
    watch,
    /**
     * Resolves once the first answer came (or failed, or FIRST_ANSWER_WAIT_MS passed): a list
     * reads its first page after it, so a change committed between the page and the feed's
     * version is never taken for seen.
     */
    ready: (): Promise<void> => firstAnswer ?? Promise.resolve(),
  };
}

export type OrderFeed = ReturnType<typeof createOrderFeed>;

/** The one feed of the page. */
export const orderFeed = createOrderFeed((since) => orderChanges(since));
