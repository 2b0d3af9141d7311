import { describe, expect, it } from 'vitest';
import { menuMove, type MenuEntry } from './menuKeys';

// 首页, the open group 订单管理 with two pages, the closed group 系统管理.
const entries: MenuEntry[] = [
  { group: false, open: false, parent: -1 },
  { group: true, open: true, parent: -1 },
  { group: false, open: false, parent: 1 },
  { group: false, open: false, parent: 1 },
  { group: true, open: false, parent: -1 },
];

describe('menuMove', () => {
  it.each([
    ['ArrowDown moves to the next entry', 0, 'ArrowDown', { focus: 1 }],
    ['ArrowDown stops at the last', 4, 'ArrowDown', null],
    ['ArrowUp moves to the one before', 2, 'ArrowUp', { focus: 1 }],
    ['ArrowUp stops at the first', 0, 'ArrowUp', null],
    ['Home and End', 3, 'Home', { focus: 0 }],
    ['End', 0, 'End', { focus: 4 }],
    ['ArrowRight opens a closed group', 4, 'ArrowRight', { toggle: 4 }],
    ['ArrowRight enters an open group', 1, 'ArrowRight', { focus: 2 }],
    ['ArrowRight on a page does nothing', 2, 'ArrowRight', null],
    ['ArrowLeft closes an open group', 1, 'ArrowLeft', { toggle: 1 }],
    ["ArrowLeft leaves a page for its group's title", 3, 'ArrowLeft', { focus: 1 }],
    ['ArrowLeft at the top level does nothing', 0, 'ArrowLeft', null],
    ['Enter chooses a page', 2, 'Enter', { choose: 2 }],
    ['Space opens or closes a group', 4, ' ', { toggle: 4 }],
    ['other keys are left alone', 2, 'a', null],
  ])('%s', (_, at, key, expected) => {
    expect(menuMove(entries, at as number, key as string)).toEqual(expected);
  });
});
