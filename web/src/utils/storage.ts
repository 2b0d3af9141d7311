import Cookies from 'js-cookie';

// The bearer token lives in a session cookie rather than in session storage so that the
// desktop host's cookie jar (and its "session ends with the program" rule) governs it.
const TOKEN_KEY = 'token';

function jsonStore(storage: () => Storage) {
  return {
    set(key: string, value: unknown): void {
      storage().setItem(key, JSON.stringify(value));
    },
    get<T = unknown>(key: string): T | null {
      const text = storage().getItem(key);
      return text === null ? null : (JSON.parse(text) as T);
    },
    remove(key: string): void {
      storage().removeItem(key);
    },
    clear(): void {
      storage().clear();
    },
  };
}

const local = jsonStore(() => window.localStorage);
const session = jsonStore(() => window.sessionStorage);

/** Values kept across restarts (appearance settings). */
export const localStore = local;

/** Values that end with the window; `token` goes to the session cookie as plain text. */
export const sessionStore = {
  set(key: string, value: unknown): void {
    if (key === TOKEN_KEY) Cookies.set(TOKEN_KEY, String(value), { path: '/' });
    else session.set(key, value);
  },
  get<T = unknown>(key: string): T | null | undefined {
    if (key === TOKEN_KEY) return Cookies.get(TOKEN_KEY) as T | undefined;
    return session.get<T>(key);
  },
  remove(key: string): void {
    if (key === TOKEN_KEY) Cookies.remove(TOKEN_KEY, { path: '/' });
    else session.remove(key);
  },
  clear(): void {
    Cookies.remove(TOKEN_KEY, { path: '/' });
    session.clear();
  },
};

/** The session token, or undefined when signed out. */
export function getToken(): string | undefined {
  return Cookies.get(TOKEN_KEY);
}
