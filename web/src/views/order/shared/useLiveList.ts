import { onActivated, onDeactivated, onMounted, onUnmounted } from 'vue';
import { orderChanges } from '@/api/order/common';
import { inBackground } from '@/utils/request';
import { useThemeConfig } from '@/stores/themeConfig';
import { useUserInfo } from '@/stores/userInfo';
import { nextDelay } from './liveList';
import { askPermission, noticesEnabled } from './orderNotices';

export interface LiveListOptions {
  /** The kind's name in the change feed: okglass, custom or tiantong. */
  kind: string;
  /** Reloads the current page in place. */
  reload: () => Promise<void>;
}

/** Whether a dialog or message box of the page is open: the list waits until it is closed. */
function dialogOpen(): boolean {
  return Array.from(document.querySelectorAll<HTMLElement>('.el-overlay')).some(
    (overlay) => getComputedStyle(overlay).display !== 'none',
  );
}

/** How long a list's first page waits for the change feed's first answer. */
export const FIRST_ANSWER_WAIT_MS = 1000;

/**
 * Keeps a shown order list current: asks the change feed every interval and at once when the
 * window regains focus, with at most one question in flight, waiting longer after failures;
 * reloads when the kind changed, but never under an open dialog or the lock screen (the change
 * is then taken up by the next question, which still asks from the version before it).
 * `ready()` resolves once the first answer came (or failed, or after FIRST_ANSWER_WAIT_MS): the
 * list reads its first page after it, so a change committed between the page and the feed's
 * version is never taken for seen.
 */
export function useLiveList(options: LiveListOptions) {
  const theme = useThemeConfig();
  const user = useUserInfo();
  let version: number | null = null;
  let failures = 0;
  let inFlight = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let running = false;
  let firstAnswer: Promise<void> = Promise.resolve();

  function schedule() {
    clearTimeout(timer);
    if (running) timer = setTimeout(() => void ask(), nextDelay(failures));
  }

  const held = () => theme.themeConfig.isLockScreen || dialogOpen();

  async function ask() {
    if (inFlight || !running) return;
    if (held()) {
      schedule();
      return;
    }
    inFlight = true;
    try {
      const answer = await orderChanges(version ?? 0);
      failures = 0;
      // The first answer only sets where the list stands: the page was just loaded.
      if (version !== null && answer.kinds.includes(options.kind)) {
        // A dialog opened or the screen locked while asking: the version stays, so the next
        // question finds the change again.
        if (held()) return;
        // A reload the feed asked for is not the user's doing either.
        await inBackground(options.reload);
      }
      version = answer.version;
    } catch {
      failures++;
    } finally {
      inFlight = false;
      schedule();
    }
  }

  const onFocus = () => void ask();

  function start() {
    if (running) return;
    running = true;
    window.addEventListener('focus', onFocus);
    if (noticesEnabled(user.userInfos.userName)) void askPermission();
    const asking = ask();
    if (version === null) {
      firstAnswer = Promise.race([
        asking,
        new Promise<void>((resolve) => setTimeout(resolve, FIRST_ANSWER_WAIT_MS)),
      ]);
    }
  }

  function stop() {
    running = false;
    clearTimeout(timer);
    window.removeEventListener('focus', onFocus);
  }

  onMounted(start);
  onActivated(start);
  onDeactivated(stop);
  onUnmounted(stop);

  return { ready: () => firstAnswer };
}
