import { describe, expect, it } from 'vitest';
import { displayOrder, exportOrder, statusTimeOrder } from './displayOrder';

interface Row {
  id: string;
  orderStatus: string;
  createTime: string;
  customerName: string;
  deptName: string;
  eyeSide: string;
}

// Compact fixture rows: id, status, time (minutes past 09:00 on one day), customer, store, eye.
const row = (
  id: string,
  orderStatus: string,
  minute: number,
  customerName: string,
  eyeSide = 'R',
  deptName = '一店',
): Row => ({
  id,
  orderStatus,
  createTime: `2026-12-01 09:${String(minute).padStart(2, '0')}:00`,
  customerName,
  deptName,
  eyeSide,
});

const ids = (rows: Row[]) => rows.map((r) => r.id);

describe('displayOrder', () => {
  it.each([
    {
      name: 'rejected, then pending, then the rest, whatever the times',
      rows: [
        row('c', 'confirmed', 30, 'A'),
        row('p', 'pending', 20, 'B'),
        row('j', 'rejected', 10, 'C'),
      ],
      expected: ['j', 'p', 'c'],
    },
    {
      name: 'newer first within a rank; completed and confirmed share a rank',
      rows: [
        row('old', 'completed', 5, 'A'),
        row('new', 'confirmed', 40, 'B'),
        row('mid', 'pending', 20, 'C'),
      ],
      expected: ['mid', 'new', 'old'],
    },
    {
      name: "a pending left eye pulls the customer's confirmed right eye up, right first",
      rows: [
        row('b', 'confirmed', 50, 'B'),
        row('aR', 'confirmed', 40, 'A', 'R'),
        row('aL', 'pending', 10, 'A', 'L'),
      ],
      expected: ['aR', 'aL', 'b'],
    },
    {
      name: 'the same name in another store is another customer',
      rows: [
        row('x1', 'confirmed', 50, '张三', 'R', '一店'),
        row('y1', 'pending', 10, '张三', 'R', '二店'),
        row('x2', 'rejected', 5, '张三', 'L', '一店'),
      ],
      expected: ['x1', 'x2', 'y1'],
    },
    {
      name: 'rows comparing equal keep the server order',
      rows: [row('first', 'confirmed', 10, 'A'), row('second', 'confirmed', 10, 'B')],
      expected: ['first', 'second'],
    },
    {
      name: 'several right-eye rows of one group keep their rank order before the left ones',
      rows: [
        row('L1', 'pending', 30, 'A', 'L'),
        row('R1', 'confirmed', 20, 'A', 'R'),
        row('R2', 'pending', 10, 'A', 'R'),
      ],
      expected: ['R2', 'R1', 'L1'],
    },
  ])('$name', ({ rows, expected }) => {
    expect(ids(displayOrder(rows))).toEqual(expected);
  });

  it('compares times as instants, not as texts', () => {
    // "2026-12-01 10:00:00" sorts below "2026-12-01 9:30:00" as text but is newer.
    const rows = [
      { ...row('early', 'confirmed', 0, 'A'), createTime: '2026-12-01 9:30:00' },
      { ...row('late', 'confirmed', 0, 'B'), createTime: '2026-12-01 10:00:00' },
    ];
    expect(ids(displayOrder(rows))).toEqual(['late', 'early']);
  });
});

describe('exportOrder', () => {
  it('ignores the status: newest first, customers together, right eye first', () => {
    const rows = [
      row('bL', 'confirmed', 30, 'B', 'L'),
      row('aL', 'confirmed', 50, 'A', 'L'),
      row('aR', 'pending', 10, 'A', 'R'),
    ];
    expect(ids(exportOrder(rows))).toEqual(['aR', 'aL', 'bL']);
  });
});

describe('statusTimeOrder', () => {
  it('ranks rejected, then pending newest first, and does not group customers', () => {
    const rows = [
      row('c', 'confirmed', 50, 'A'),
      row('p1', 'pending', 10, 'A'),
      row('j', 'rejected', 5, 'B'),
      row('p2', 'pending', 30, 'C'),
      row('done', 'completed', 40, 'A'),
    ];
    expect(ids(statusTimeOrder(rows))).toEqual(['j', 'p2', 'p1', 'c', 'done']);
  });
});
