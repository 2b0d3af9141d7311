import { describe, expect, it } from 'vitest';
import { holds, holdsAll, holdsAny } from './authFunction';

const EXPORT = 'api/v1/order/okglass/export';
const LIST = 'api/v1/order/okglass/list';

describe('permission checks', () => {
  it.each([
    ['super administrator', ['*/*/*'], true],
    ['list only', [LIST], false],
    ['exact string', [LIST, EXPORT], true],
    ['none', [], false],
    ['permissions missing', null, false],
  ])('auth for %s', (_name, perms, expected) => {
    expect(holds(perms, EXPORT)).toBe(expected);
  });

  it.each([
    ['one of two held', [LIST], true, false],
    ['both held', [LIST, EXPORT], true, true],
    ['none held', ['api/v1/system/user/list'], false, false],
    ['everything', ['*/*/*'], true, true],
  ])('auths / auth-all when %s', (_name, perms, any, all) => {
    expect(holdsAny(perms, [LIST, EXPORT])).toBe(any);
    expect(holdsAll(perms, [LIST, EXPORT])).toBe(all);
  });
});
