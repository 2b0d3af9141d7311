import { ElMessage } from 'element-plus';
import { i18n } from '@/i18n';
import { removeCache } from '@/api/system/monitor';
import { sessionStore } from '@/utils/storage';

/** Drops the menu from the session and the server's caches, then reloads for a fresh menu. */
export async function clearCache(): Promise<void> {
  sessionStore.remove('userMenu');
  try {
    await removeCache();
  } catch {
    return; // shown by the request client
  }
  ElMessage.success(i18n.global.t('message.user.cacheCleared'));
  window.location.reload();
}
