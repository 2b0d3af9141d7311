import { ElMessageBox, type Action, type MessageBoxState } from 'element-plus';
import { i18n } from '@/i18n';
import { signOut } from '@/api/login';
import { sessionStore } from '@/utils/storage';

const t = (key: string) => i18n.global.t(`message.user.${key}`);

/**
 * Asks for confirmation, ends the token on the server, then clears the session and reloads
 * (the route guard shows the sign-in page). A failed call keeps the box open and the user
 * signed in.
 */
export async function confirmSignOut(): Promise<void> {
  try {
    await ElMessageBox({
      title: t('logOutTitle'),
      message: t('logOutMessage'),
      showCancelButton: true,
      confirmButtonText: t('logOutConfirm'),
      cancelButtonText: t('logOutCancel'),
      buttonSize: 'default',
      closeOnClickModal: false,
      closeOnPressEscape: false,
      beforeClose: (action: Action, instance: MessageBoxState, done: () => void) => {
        if (action !== 'confirm') return done();
        signOut().then(
          () => {
            instance.confirmButtonLoading = true;
            instance.confirmButtonText = t('logOutBusy');
            setTimeout(() => {
              done();
              setTimeout(() => (instance.confirmButtonLoading = false), 300);
            }, 500);
          },
          () => undefined, // the failure toast has been shown; the box stays
        );
      },
    });
  } catch {
    return; // cancelled
  }
  sessionStore.clear();
  window.location.reload();
}
