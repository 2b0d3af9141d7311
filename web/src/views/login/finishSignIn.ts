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
 * The page opened after sign-in: the first of the router's ranked routes that is not "/" and
 * whose path holds no parameter (an address like "/system/dict/data/list/:dictType" would be
 * opened literally), or "/" when there is none.
 */
export function firstPagePath(ranked: readonly { path: string }[]): string {
  return ranked.find((route) => route.path !== '/' && !route.path.includes(':'))?.path ?? '/';
}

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
  await router.push(firstPagePath(router.getRoutes()));
  ElMessage.success(`${greetingByHour()}，${i18n.global.t('message.login.welcome')}`);
  NextLoading.start();
}
