import Cookies from 'js-cookie';
import { ElMessage } from 'element-plus';
import { i18n } from '@/i18n';
import { router } from '@/router';
import { buildBackendRoutes } from '@/router/backEnd';
import { greetingByHour } from '@/utils/greeting';
import { NextLoading } from '@/utils/loading';
import { sessionStore } from '@/utils/storage';
import type { SignInResult } from '@/api/login';
import type { UserRecord } from '@/types/menu';

/**
 * Stores a successful sign-in in the session, builds the user's routes and opens the first
 * page (the deepest of the ranked routes). The sign-in page is left busy.
 */
export async function finishSignIn(
  result: SignInResult,
  user: UserRecord,
  username: string,
): Promise<void> {
  sessionStore.set('token', result.token);
  sessionStore.set('userInfo', user);
  sessionStore.set('userMenu', result.menuList ?? []);
  sessionStore.set('permissions', result.permissions ?? []);
  Cookies.set('username', username, { path: '/' });
  await buildBackendRoutes();
  const first = router.getRoutes().find((route) => route.path !== '/');
  await router.push(first ? first.path : '/');
  ElMessage.success(`${greetingByHour()}，${i18n.global.t('message.login.welcome')}`);
  NextLoading.start();
}
