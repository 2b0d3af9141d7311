import { localStore } from '@/utils/storage';
import type { OrderNotice, OrderToOpen } from './liveList';

/** The personal centre's switch, kept per account on this computer; on until turned off. */
function switchKey(userName: string): string {
  return `orderNotices:${userName}`;
}

export function noticesEnabled(userName: string): boolean {
  return localStore.get<boolean>(switchKey(userName)) !== false;
}

export function setNoticesEnabled(userName: string, on: boolean): void {
  localStore.set(switchKey(userName), on);
  if (on) void askPermission();
}

/** Asks for the permission once; a refusal stays until the user changes it in the browser. */
export async function askPermission(): Promise<boolean> {
  if (typeof Notification === 'undefined') return false;
  if (Notification.permission === 'default') await Notification.requestPermission();
  return Notification.permission === 'granted';
}

/** Shows the notice on the desktop; a click brings the window forward and opens its order. */
export function raiseNotice(notice: OrderNotice, open: (order: OrderToOpen) => void): void {
  if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return;
  const shown = new Notification(notice.title, { body: notice.body, tag: notice.tag });
  shown.onclick = () => {
    window.focus();
    shown.close();
    open(notice.open);
  };
}
