/**
 * Menu links come from data: only a web address may be framed or opened. Anything else
 * (`javascript:`, `data:`, `file:`, `vbscript:` …) would run or read inside the application.
 * Browsers ignore the case of a scheme and drop blanks and control characters in it, so none
 * of those is allowed anywhere, and the scheme is compared without case.
 *
 * @returns the address unchanged when it is an http(s) address with a host, otherwise null.
 */
export function webAddress(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  // eslint-disable-next-line no-control-regex -- control characters are what is refused
  if (/[\u0000-\u0020\u007f\\]/.test(value)) return null;
  if (!/^https?:\/\/[^/]/i.test(value)) return null;
  try {
    const url = new URL(value);
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== ''
      ? value
      : null;
  } catch {
    return null;
  }
}

/** The text shown in place of a link that is not a web address. */
export const REFUSED_LINK_TEXT = '链接地址无效：只能打开 http:// 或 https:// 开头的网址';
