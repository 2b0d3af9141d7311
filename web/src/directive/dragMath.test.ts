import { describe, expect, it } from 'vitest';
import { dragTo, offsetPx, roomOf } from './dragMath';

describe('dragging a dialog', () => {
  // A 400 × 300 box at (100, 50) in a 1000 × 600 window.
  const room = roomOf(new DOMRect(100, 50, 400, 300), 1000, 600);

  it.each([
    ['inside the page', 30, -20, { left: 30, top: -20 }],
    ['stops at the left edge', -500, 0, { left: -100, top: 0 }],
    ['stops at the right edge', 900, 0, { left: 500, top: 0 }],
    ['stops at the top edge', 0, -400, { left: 0, top: -50 }],
    ['stops at the bottom edge', 0, 999, { left: 0, top: 250 }],
  ])('%s', (_name, dx, dy, expected) => {
    expect(dragTo({ left: 0, top: 0 }, room, dx, dy)).toEqual(expected);
  });

  it.each([
    ['12px', 1000, 12],
    ['15%', 1000, 150],
    ['auto', 1000, 0],
  ])('reads the offset %s', (style, whole, expected) => {
    expect(offsetPx(style, whole)).toBe(expected);
  });
});
