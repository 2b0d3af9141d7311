import { ElMessage, ElMessageBox } from 'element-plus';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NextLoading } from './loading';

// Element Plus in the test DOM is slow to load on a busy machine; the limit is generous.
vi.setConfig({ testTimeout: 60_000 });

const zIndex = (el: Element | null) => Number(el && getComputedStyle(el).zIndex);

afterEach(() => {
  document.body.innerHTML = '';
});

describe('loading overlay', () => {
  // A failed menu refresh shows its toast or the session-expiry alert while the overlay stays.
  it('stays beneath the error toast and the alert', async () => {
    NextLoading.start();
    const overlay = document.getElementById('loading-next');
    expect(zIndex(overlay)).toBeGreaterThan(0);

    ElMessage.error('网络连接错误');
    void ElMessageBox.alert('登录状态已过期，请重新登录', '提示').catch(() => undefined);
    await vi.waitFor(() => {
      expect(document.querySelector('.el-message')).not.toBeNull();
      expect(document.querySelector('.el-overlay.is-message-box')).not.toBeNull();
    });
    expect(zIndex(document.querySelector('.el-message'))).toBeGreaterThan(zIndex(overlay));
    expect(zIndex(document.querySelector('.el-overlay.is-message-box'))).toBeGreaterThan(
      zIndex(overlay),
    );
  });
});
