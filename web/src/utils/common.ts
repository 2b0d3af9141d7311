const WEEKDAYS = ['日', '一', '二', '三', '四', '五', '六'];

export type TimeInput = Date | string | number | null | undefined;

function toDate(time: Exclude<TimeInput, null | undefined>): Date {
  if (time instanceof Date) return time;
  if (typeof time === 'string') {
    // Dashes would make the engine read a bare date as UTC; slashes keep it local.
    if (/^\d+$/.test(time)) return toDate(Number(time));
    return new Date(time.replace(/-/g, '/'));
  }
  return new Date(String(time).length === 10 ? time * 1000 : time);
}

/** Formats a time by `{y}{m}{d}{h}{i}{s}{a}` placeholders; null for a missing time. */
export function parseTime(time: TimeInput, pattern = '{y}-{m}-{d} {h}:{i}:{s}'): string | null {
  if (time === undefined || time === null || time === 0 || time === '') return null;
  const date = toDate(time);
  const parts: Record<string, number> = {
    y: date.getFullYear(),
    m: date.getMonth() + 1,
    d: date.getDate(),
    h: date.getHours(),
    i: date.getMinutes(),
    s: date.getSeconds(),
    a: date.getDay(),
  };
  return pattern.replace(/{(y|m|d|h|i|s|a)+}/g, (_match, key: string) => {
    const value = parts[key];
    if (key === 'a') return WEEKDAYS[value];
    return String(value).padStart(2, '0');
  });
}

type Row = Record<string, unknown>;

/** A deep copy of objects and arrays; other values are copied as they are. */
export function deepClone<T>(value: T): T {
  if (Array.isArray(value)) return value.map((v) => deepClone(v)) as T;
  if (value instanceof Date) return new Date(value.getTime()) as T;
  if (value !== null && typeof value === 'object') {
    const copy: Row = {};
    for (const [key, inner] of Object.entries(value)) copy[key] = deepClone(inner);
    return copy as T;
  }
  return value;
}

/**
 * Builds a tree from a flat list: every node gets the nodes naming it as parent as children.
 * Returns the nodes under `rootId`, or the input itself when no node hangs there.
 */
export function handleTree<T extends object>(
  data: T[],
  id = 'id',
  parentId = 'parentId',
  children = 'children',
  rootId: unknown = 0,
): T[] {
  const nodes = deepClone(data) as Row[];
  const byParent = new Map<unknown, Row[]>();
  for (const node of nodes) {
    const list = byParent.get(node[parentId]) ?? [];
    list.push(node);
    byParent.set(node[parentId], list);
  }
  for (const node of nodes) {
    const kids = byParent.get(node[id]);
    if (kids) node[children] = kids;
  }
  const roots = nodes.filter((node) => node[parentId] === rootId);
  return roots.length > 0 ? (roots as T[]) : data;
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** The address of an uploaded file from the path the server stored. */
export function getUpFileUrl(path: string | null | undefined): string {
  if (!path || /^(http|blob)/i.test(path)) return path ?? '';
  const base = import.meta.env.VITE_API_BASE_URL ?? '';
  const rest = path.replace(new RegExp(`^/*${escapeRegExp(base)}/*`), '/');
  return `${base}${rest.startsWith('/') ? '' : '/'}${rest}`;
}

const MOBILE_AGENTS =
  /phone|pad|pod|iPhone|iPod|ios|iPad|Android|Mobile|BlackBerry|IEMobile|MQQBrowser|JUC|Fennec|wOSBrowser|BrowserNG|WebOS|Symbian|Windows Phone/i;

/** Whether the user agent names a phone or tablet. */
export function isMobile(userAgent: string = navigator.userAgent): boolean {
  return MOBILE_AGENTS.test(userAgent);
}
