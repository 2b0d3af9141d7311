import { describe, expect, it } from 'vitest';
import { addTab, closeAll, closeOthers, closeTab, tabKey, type TagTab } from './tabs';

const tab = (path: string, extra: Partial<TagTab> = {}): TagTab => ({
  path,
  name: path.slice(1),
  meta: {},
  url: path,
  ...extra,
});
const home = tab('/home', { meta: { isAffix: true } });
const a = tab('/a');
const b = tab('/b');
const c = tab('/c');
const urls = (tabs: TagTab[]) => tabs.map((t) => t.url);

describe('tab identity', () => {
  it.each([
    [{ path: '/a' }, false, '/a'],
    [{ path: '/a', query: { id: '3', x: 'y' } }, false, '/a-3y'],
    [{ path: '/a', query: { id: '3' } }, true, '/a'],
    [
      {
        path: '/dict/data/sex',
        params: { dictType: 'sex' },
        meta: { isDynamic: true, isDynamicPath: '/dict/data/:dictType' },
      },
      false,
      '/dict/data/:dictType-sex',
    ],
  ])('%o (shared %s) is %s', (page, share, key) => {
    expect(tabKey(page, share)).toBe(key);
  });

  it('adds a tab per query, or moves the shared tab to the new query', () => {
    const one = addTab([home], { path: '/a', query: { id: '1' } });
    const two = addTab(one, { path: '/a', query: { id: '2' } });
    expect(urls(two)).toEqual(['/home', '/a-1', '/a-2']);
    expect(addTab(two, { path: '/a', query: { id: '2' } })).toBe(two);

    const shared = addTab(
      addTab([home], { path: '/a', query: { id: '1' } }, true),
      {
        path: '/a',
        query: { id: '2' },
      },
      true,
    );
    expect(shared).toHaveLength(2);
    expect(shared[1].query).toEqual({ id: '2' });
  });
});

describe('closing tabs', () => {
  const all = [home, a, b, c];
  it.each([
    ['the active middle tab shows its right neighbour', '/b', '/b', ['/home', '/a', '/c'], '/c'],
    ['the active last tab shows the new last tab', '/c', '/c', ['/home', '/a', '/b'], '/b'],
    ['an inactive tab leaves the view alone', '/a', '/c', ['/home', '/b', '/c'], undefined],
    ['an affix tab stays', '/home', '/home', ['/home', '/a', '/b', '/c'], undefined],
    ['an unknown tab changes nothing', '/x', '/a', ['/home', '/a', '/b', '/c'], undefined],
  ])('%s', (_, url, active, left, next) => {
    const result = closeTab(all, url, active);
    expect(urls(result.tabs)).toEqual(left);
    expect(result.next?.url).toBe(next);
  });

  it('close others keeps the affix tabs and the chosen one', () => {
    const result = closeOthers(all, '/b');
    expect(urls(result.tabs)).toEqual(['/home', '/b']);
    expect(result.next).toBe(b);
  });

  it('close all keeps the affix tabs and shows the last of them', () => {
    const pinned = tab('/dash', { meta: { isAffix: true } });
    const result = closeAll([home, a, pinned, b]);
    expect(urls(result.tabs)).toEqual(['/home', '/dash']);
    expect(result.next).toBe(pinned);
  });
});
