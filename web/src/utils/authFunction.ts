import { useUserInfo } from '@/stores/userInfo';

const ALL = '*/*/*';

/** Whether the held permissions grant `value` ("*\/*\/*" grants everything). */
export function holds(permissions: readonly string[] | null, value: string): boolean {
  return !!permissions && (permissions.includes(ALL) || permissions.includes(value));
}

export function holdsAny(
  permissions: readonly string[] | null,
  values: readonly string[],
): boolean {
  return holds(permissions, ALL) || values.some((v) => holds(permissions, v));
}

export function holdsAll(
  permissions: readonly string[] | null,
  values: readonly string[],
): boolean {
  return holds(permissions, ALL) || values.every((v) => holds(permissions, v));
}

/** The signed-in user holds this permission. */
export function auth(value: string): boolean {
  return holds(useUserInfo().permissions, value);
}

/** The signed-in user holds at least one of these permissions. */
export function auths(values: string[]): boolean {
  return holdsAny(useUserInfo().permissions, values);
}

/** The signed-in user holds every one of these permissions. */
export function authAll(values: string[]): boolean {
  return holdsAll(useUserInfo().permissions, values);
}
