import { computed, watch } from 'vue';
import { useRoute } from 'vue-router';
import { storeToRefs } from 'pinia';
import { DEFAULT_LOCK_SCREEN_TIME, lockScreenShown, useThemeConfig } from '@/stores/themeConfig';
import { getToken } from '@/utils/storage';

/**
 * Whether the lock screen runs, and whether it covers the page now. It only runs for a
 * signed-in user: the unlock asks the server to check the user's password, which needs a
 * session. A lock left over from a session that has ended is released, so the sign-in page
 * (and the next sign-in, which proves the password anew) is never covered.
 */
export function useLockGate() {
  const route = useRoute();
  const store = useThemeConfig();
  const { themeConfig } = storeToRefs(store);
  const signedIn = computed(() => route.path !== '/login' && !!route.path && !!getToken());

  watch(
    signedIn,
    (yes) => {
      if (!yes && themeConfig.value.lockScreenTime <= 1) {
        themeConfig.value.lockScreenTime = DEFAULT_LOCK_SCREEN_TIME;
        store.save();
      }
    },
    { immediate: true },
  );

  const lockActive = computed(() => themeConfig.value.isLockScreen && signedIn.value);
  const locked = computed(() => signedIn.value && lockScreenShown(themeConfig.value));
  return { lockActive, locked };
}
