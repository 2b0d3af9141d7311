import { afterEach, describe, expect, it, vi } from 'vitest';
import { noticesEnabled, raiseNotice, setNoticesEnabled } from './orderNotices';

describe('order notices', () => {
  afterEach(() => {
    localStorage.clear();
    vi.unstubAllGlobals();
  });

  it('are on until an account turns them off, for that account alone', () => {
    vi.stubGlobal('Notification', { permission: 'denied' });
    expect(noticesEnabled('store1')).toBe(true);
    setNoticesEnabled('store1', false);
    expect(noticesEnabled('store1')).toBe(false);
    expect(noticesEnabled('store2')).toBe(true);
    setNoticesEnabled('store1', true);
    expect(noticesEnabled('store1')).toBe(true);
  });

  it('are raised only with the permission, and a click focuses the window and opens the order', () => {
    const shown: { title: string; options: NotificationOptions; onclick?: () => void }[] = [];
    class Recorded {
      static permission = 'default';
      onclick?: () => void;
      constructor(title: string, options: NotificationOptions) {
        shown.push(Object.assign(this, { title, options }));
      }
      close() {}
    }
    vi.stubGlobal('Notification', Recorded);
    const open = vi.fn();
    const open7 = { kind: 'okglass', id: 7, orderId: 'OK1' };
    const notice = {
      title: '订单被驳回：OK1',
      body: '降幅有误',
      tag: 'order-okglass-7',
      open: open7,
    };
    raiseNotice(notice, open);
    expect(shown).toHaveLength(0);
    Recorded.permission = 'granted';
    raiseNotice(notice, open);
    expect(shown).toHaveLength(1);
    expect(shown[0].title).toBe('订单被驳回：OK1');
    expect(shown[0].options.body).toBe('降幅有误');
    const focus = vi.spyOn(window, 'focus').mockImplementation(() => undefined);
    shown[0].onclick?.();
    expect(focus).toHaveBeenCalled();
    expect(open).toHaveBeenCalledWith(open7);
  });
});
