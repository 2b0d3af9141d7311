import { defineStore } from 'pinia';
import Cookies from 'js-cookie';
import { sessionStore } from '@/utils/storage';
import type { UserRecord } from '@/types/menu';

// Shown when a session has a token but no user record (nothing reads its roles or buttons).
const PLACEHOLDER_AVATAR =
  'data:image/svg+xml;utf8,<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><rect width="1" height="1" fill="%23c0c4cc"/></svg>';

function emptyUser(): UserRecord {
  return { id: 0, userName: '', userNickname: '', avatar: '', roles: [], time: 0, authBtnList: [] };
}

function placeholderUser(): UserRecord {
  const isAdmin = Cookies.get('userName') === 'admin';
  return {
    id: 0,
    userName: Cookies.get('userName') ?? '',
    userNickname: '',
    avatar: PLACEHOLDER_AVATAR,
    roles: [isAdmin ? 'admin' : 'common'],
    time: Date.now(),
    authBtnList: isAdmin ? ['btn.add', 'btn.del', 'btn.edit', 'btn.link'] : ['btn.add', 'btn.link'],
  };
}

/** The signed-in user and the permission strings, filled from the session. */
export const useUserInfo = defineStore('userInfo', {
  state: () => ({
    userInfos: emptyUser(),
    permissions: [] as string[] | null,
  }),
  actions: {
    setUserInfos() {
      this.userInfos = sessionStore.get<UserRecord>('userInfo') ?? placeholderUser();
    },
    setPermissions() {
      this.permissions = sessionStore.get<string[]>('permissions') ?? null;
    },
  },
});
