import { ref } from 'vue';
import apiClient, {
  ApiError,
  failureText,
  leaveToSignIn,
  SessionExpiredError,
  transportFailureText,
} from '@/utils/request';

interface UnlockOptions {
  /** The password was the signed-in user's: lift the lock. */
  onUnlocked: () => void;
  /** Texts of the box: the empty-password hint and the wrong-password message. */
  texts: () => { empty: string; wrong: string };
}

/**
 * The unlock box: asks the server whether the password is the signed-in user's. A refusal
 * keeps the lock. The server ends the session after repeated refusals: the lock steps aside for
 * the session-expiry alert, and however that alert is closed the user goes to the sign-in page
 * (the page behind the lock belongs to a session that no longer exists). A failure to reach
 * the server is told on the lock screen itself, where toasts cannot be seen, and the typed
 * password stays.
 */
export function useUnlock(options: UnlockOptions) {
  const password = ref('');
  const error = ref('');
  const busy = ref(false);
  const sessionEnded = ref(false);

  async function unlock(): Promise<void> {
    if (busy.value) return;
    if (!password.value) {
      error.value = options.texts().empty;
      return;
    }
    busy.value = true;
    try {
      await apiClient({
        url: '/api/v1/system/personal/checkPassword',
        method: 'post',
        data: { password: password.value },
      });
    } catch (e) {
      busy.value = false;
      if (e instanceof SessionExpiredError) {
        password.value = '';
        sessionEnded.value = true;
        // "确定" has already cleared the session and left for the sign-in page.
        if (!(await e.answered)) leaveToSignIn();
      } else if (e instanceof ApiError) {
        password.value = '';
        error.value = options.texts().wrong;
      } else {
        error.value = transportFailureText(e) ?? failureText(e);
      }
      return;
    }
    busy.value = false;
    options.onUnlocked();
  }

  return { password, error, busy, sessionEnded, unlock };
}
