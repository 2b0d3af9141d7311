import { ElMessageBox, type Action, type MessageBoxState } from 'element-plus';
import { signOut as endSession } from '@/api/login';
import { i18n } from '@/i18n';
import { sessionStore } from './storage';

/**
 * Asks for confirmation, ends the token on the server, then clears the session and reloads
 * (the route guard shows the sign-in page). A failed call keeps the box open.
 */
export function signOut(): Promise<void> {
  const t = i18n.global.t;
  return ElMessageBox({
    title: t('message.login.logoutTitle'),
    message: t('message.login.logoutMessage'),
    showCancelButton: true,
    confirmButtonText: t('message.login.logoutConfirm'),
    cancelButtonText: t('message.login.logoutCancel'),
    buttonSize: 'default',
    closeOnClickModal: false,
    closeOnPressEscape: false,
    beforeClose: (action: Action, box: MessageBoxState, done: () => void) => {
      if (action !== 'confirm') return done();
      endSession()
        .then(() => {
          box.confirmButtonLoading = true;
          box.confirmButtonText = t('message.login.loggingOut');
          setTimeout(() => {
            done();
            setTimeout(() => (box.confirmButtonLoading = false), 300);
          }, 500);
        })
        .catch(() => undefined);
    },
  })
    .then(() => {
      sessionStore.clear();
      window.location.reload();
    })
    .catch(() => undefined);
}
