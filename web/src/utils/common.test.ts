import { afterEach, describe, expect, it, vi } from 'vitest';
import { deepClone, getUpFileUrl, handleTree, isMobile, parseTime } from './common';

describe('parseTime', () => {
  const local = new Date(2026, 11, 13, 8, 5, 9);
  const ms = local.getTime();

  it.each([
    ['milliseconds', ms, '2026-12-13 08:05:09'],
    ['seconds (10 digits)', ms / 1000, '2026-12-13 08:05:09'],
    ['digits-only text in seconds', String(ms / 1000), '2026-12-13 08:05:09'],
    ['a date object', local, '2026-12-13 08:05:09'],
    ['dashed date is local midnight', '2026-12-13', '2026-12-13 00:00:00'],
    ['dashed date and time', '2026-01-02 03:04:05', '2026-01-02 03:04:05'],
  ])('reads %s', (_name, time, expected) => {
    expect(parseTime(time)).toBe(expected);
  });

  it.each([undefined, null, 0, ''])('gives null for %j', (time) => {
    expect(parseTime(time)).toBeNull();
  });

  it.each([
    ['{y}/{m}/{d}', '2026/12/13'],
    ['{yyyy}-{mm}-{dd}', '2026-12-13'],
    ['{h}时{i}分 星期{a}', '08时05分 星期日'],
  ])('pattern %s', (pattern, expected) => {
    expect(parseTime(local, pattern)).toBe(expected);
  });
});

describe('handleTree', () => {
  const flat = [
    { id: 1, parentId: 0, name: 'a' },
    { id: 2, parentId: 1, name: 'b' },
    { id: 3, parentId: 1, name: 'c' },
    { id: 4, parentId: 2, name: 'd' },
    { id: 5, parentId: 0, name: 'e' },
  ];

  it('nests children in list order under the roots', () => {
    const tree = handleTree(flat) as unknown as Array<Record<string, unknown>>;
    expect(tree.map((n) => n.name)).toEqual(['a', 'e']);
    const a = tree[0].children as Array<Record<string, unknown>>;
    expect(a.map((n) => n.name)).toEqual(['b', 'c']);
    expect((a[0].children as Array<{ name: string }>)[0].name).toBe('d');
    expect(tree[1].children).toBeUndefined();
    expect(flat[0]).not.toHaveProperty('children');
  });

  it('takes other field names and root id, comparing strictly', () => {
    const menus = [
      { id: 10, pid: '0', title: 'text root' },
      { id: 11, pid: 0, title: 'root' },
      { id: 12, pid: 11, title: 'leaf' },
    ];
    const tree = handleTree(menus, 'id', 'pid', 'children', 0) as unknown as Array<
      Record<string, unknown>
    >;
    expect(tree.map((n) => n.title)).toEqual(['root']);
  });

  it('returns the list itself when no node hangs under the root', () => {
    const orphans = [{ id: 2, parentId: 1 }];
    expect(handleTree(orphans)).toBe(orphans);
  });
});

describe('getUpFileUrl', () => {
  afterEach(() => vi.unstubAllEnvs());

  it.each([
    ['/upload/a.png', 'http://127.0.0.1:8900/upload/a.png'],
    ['upload/a.png', 'http://127.0.0.1:8900/upload/a.png'],
    ['//http://127.0.0.1:8900//upload/a.png', 'http://127.0.0.1:8900/upload/a.png'],
    ['', ''],
    ['HTTPS://cdn.example/a.png', 'HTTPS://cdn.example/a.png'],
    ['blob:lanxi://localhost/1', 'blob:lanxi://localhost/1'],
  ])('%j', (path, expected) => {
    vi.stubEnv('VITE_API_BASE_URL', 'http://127.0.0.1:8900');
    expect(getUpFileUrl(path)).toBe(expected);
  });
});

describe('isMobile', () => {
  it.each([
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', true],
    ['Mozilla/5.0 (Linux; Android 14) Mobile Safari', true],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15', false],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120 Edg/120', false],
  ])('%s', (agent, expected) => {
    expect(isMobile(agent)).toBe(expected);
  });
});

describe('deepClone', () => {
  it('copies nested objects and arrays, keeping empty values', () => {
    const source = { a: [{ b: 1 }], c: { d: null, e: 0, f: '', g: false } };
    const copy = deepClone(source);
    expect(copy).toEqual(source);
    expect(copy.a).not.toBe(source.a);
    expect(copy.a[0]).not.toBe(source.a[0]);
    expect(copy.c).not.toBe(source.c);
  });
});
