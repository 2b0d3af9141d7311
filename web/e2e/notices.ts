// Desktop notifications in a browser test: the page's `Notification` calls recorded, each
// notification still raised as the browser would.
import type { Page } from 'playwright-core';

export interface RecordedNotices {
  calls: { title: string; body: string }[];
  shown: Notification[];
}

/** An init script: records every notification the page raises. */
export function recordNotifications() {
  const Original = window.Notification;
  const record = { calls: [], shown: [] } as RecordedNotices;
  (window as unknown as { orderNotices: RecordedNotices }).orderNotices = record;
  class Recorded extends Original {
    static override get permission() {
      return Original.permission;
    }
    static override requestPermission() {
      return Original.requestPermission();
    }
    constructor(title: string, options?: NotificationOptions) {
      super(title, options);
      record.calls.push({ title, body: options?.body ?? '' });
      record.shown.push(this);
    }
  }
  window.Notification = Recorded as typeof Notification;
}

/** The notifications raised so far, oldest first. */
export const recordedNotices = (page: Page) =>
  page.evaluate(() => (window as unknown as { orderNotices: RecordedNotices }).orderNotices.calls);
