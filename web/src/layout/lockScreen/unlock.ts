import apiClient, { ApiError, SessionExpiredError } from '@/utils/request';

export type UnlockResult = 'unlocked' | 'refused' | 'failed' | 'ended';

/**
 * Asks the server whether the password is the signed-in user's. A refusal keeps the lock; the
 * server ends the session after repeated refusals, and the session-expiry alert takes over.
 */
export async function unlockWithPassword(password: string): Promise<UnlockResult> {
  try {
    await apiClient({
      url: '/api/v1/system/personal/checkPassword',
      method: 'post',
      data: { password },
    });
    return 'unlocked';
  } catch (error) {
    if (error instanceof SessionExpiredError) return 'ended';
    return error instanceof ApiError ? 'refused' : 'failed';
  }
}
