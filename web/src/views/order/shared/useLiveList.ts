import { onActivated, onDeactivated, onMounted, onUnmounted } from 'vue';
import { lockScreenShown, useThemeConfig } from '@/stores/themeConfig';
import { orderFeed as sharedFeed, type OrderFeed } from './orderFeed';
import { REMINDER_CLASS } from './reminder';
import { inBackground } from '@/utils/request';

export interface LiveListOptions {
  /** The kind's name in the change feed: okglass, custom or tiantong. */
  kind: string;
  /** Reloads the current page in place; rejects when the page did not come. */
  reload: () => Promise<void>;
  /** Runs each time the list comes on screen. */
  shown?: () => void;
  /** The feed the list hears; the page's own by default. */
  feed?: OrderFeed;
}

/**
 * Whether the user has something of the page open (a detail, a form, a reject or confirm box,
 * a drawer): the list waits until it is closed. The pending-orders reminder the lists raise
 * themselves does not count: it only informs, and an away user would never close it.
 */
export function userOverlayOpen(): boolean {
  return Array.from(document.querySelectorAll<HTMLElement>('.el-overlay')).some(
    (overlay) =>
      getComputedStyle(overlay).display !== 'none' && !overlay.querySelector(`.${REMINDER_CLASS}`),
  );
}

/**
 * Keeps a shown order list current: when an answer of the feed names the kind, the list
 * reloads in place, but never under what the user opened nor while the lock screen is on
 * screen (the auto-lock's count-down holds nothing back). A change heard while held, or a
 * reload that failed, is taken up at the next answer after the hold ends.
 */
export function useLiveList(options: LiveListOptions) {
  const feed = options.feed ?? sharedFeed;
  const theme = useThemeConfig();
  let stale = false;
  let reloading = false;
  let endUse: (() => void) | undefined;
  // Heard from set-up on, so a change while a kept-alive page is away is taken up on return.
  const endWatch = feed.watch((answer) => {
    if (answer.kinds.includes(options.kind)) stale = true;
    void takeUp();
  });

  const held = () => lockScreenShown(theme.themeConfig) || userOverlayOpen();

  async function takeUp() {
    if (!endUse || !stale || reloading || held()) return;
    reloading = true;
    stale = false;
    try {
      // A reload the feed asked for is not the user's doing either.
      await inBackground(options.reload);
    } catch {
      stale = true;
    } finally {
      reloading = false;
    }
  }

  function start() {
    if (endUse) return;
    endUse = feed.start();
    options.shown?.();
    void takeUp();
  }

  function stop() {
    endUse?.();
    endUse = undefined;
  }

  onMounted(start);
  onActivated(start);
  onDeactivated(stop);
  onUnmounted(() => {
    stop();
    endWatch();
  });

  return { ready: () => feed.ready(), isShown: () => endUse !== undefined };
}
