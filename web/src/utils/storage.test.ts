import { beforeEach, describe, expect, it } from 'vitest';
import Cookies from 'js-cookie';
import { localStore, sessionStore } from './storage';

describe('storage', () => {
  beforeEach(() => {
    sessionStore.clear();
    localStore.clear();
  });

  it.each(['plain', 'a;b=c', 'x%20y', '岚溪 token'])(
    'keeps the token %j through the cookie',
    (token) => {
      sessionStore.set('token', token);
      expect(sessionStore.get('token')).toBe(token);
      expect(window.sessionStorage.getItem('token')).toBeNull();
    },
  );

  it('gives null for a key never written', () => {
    expect(sessionStore.get('userMenu')).toBeNull();
    expect(localStore.get('themeConfig')).toBeNull();
    expect(sessionStore.get('token')).toBeUndefined();
  });

  it('round-trips JSON values', () => {
    sessionStore.set('permissions', ['*/*/*']);
    localStore.set('frequency', 1);
    expect(sessionStore.get('permissions')).toEqual(['*/*/*']);
    expect(localStore.get('frequency')).toBe(1);
  });

  it('clears the session and the token but keeps local values and the username cookie', () => {
    sessionStore.set('token', 't');
    sessionStore.set('userInfo', { userName: 'admin' });
    localStore.set('themeConfig', { layout: 'classic' });
    Cookies.set('username', 'admin', { path: '/' });
    sessionStore.clear();
    expect(sessionStore.get('token')).toBeUndefined();
    expect(sessionStore.get('userInfo')).toBeNull();
    expect(localStore.get('themeConfig')).toEqual({ layout: 'classic' });
    expect(Cookies.get('username')).toBe('admin');
  });

  it('fails on a stored value that is not JSON', () => {
    window.sessionStorage.setItem('userInfo', '{broken');
    expect(() => sessionStore.get('userInfo')).toThrow(SyntaxError);
  });
});
