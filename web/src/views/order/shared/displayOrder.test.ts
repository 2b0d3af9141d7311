import { describe, expect, it } from 'vitest';
import { displayOrder, exportOrder, groupedOrder, statusTimeOrder } from './displayOrder';
import { groupedOrderByScan, sampleKeys, sampleRows, type SampleRow } from './displayOrder.testing';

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

describe('groupedOrder keeps the order of the one-scan-per-group rule', () => {
  // rank, minute (undefined: no time), customer, store, eye
  type Spec = [number, number | undefined, string | undefined, string | undefined, string?];
  const build = (specs: Spec[]): SampleRow[] =>
    specs.map(([rank, minute, customerName, deptName, eyeSide], id) => ({
      id,
      rank,
      createTime:
        minute === undefined ? undefined : `2026-12-01 09:${String(minute).padStart(2, '0')}:00`,
      customerName,
      deptName,
      eyeSide,
    }));
  const order = (rows: SampleRow[], rule: typeof groupedOrder) =>
    rule(rows, sampleKeys).map((r) => r.id);

  it.each<{ name: string; specs: Spec[] }>([
    { name: 'no rows', specs: [] },
    {
      name: 'all tied: server order, right eyes pulled forward per group',
      specs: [
        [0, 10, 'A', '一店', 'L'],
        [0, 10, 'B', '一店', 'L'],
        [0, 10, 'A', '一店', 'R'],
        [0, 10, 'B', '一店', 'R'],
      ],
    },
    {
      name: 'missing name and store are one group with the empty ones',
      specs: [
        [1, 5, undefined, undefined, 'L'],
        [0, 1, 'A', '一店', 'R'],
        [2, 9, '', '', 'R'],
        [1, 7, '', undefined, undefined],
      ],
    },
    {
      name: 'eyes other than R (lower case, unknown, missing) all come after R, in rank order',
      specs: [
        [0, 50, 'A', '一店', 'r'],
        [0, 40, 'A', '一店', 'X'],
        [0, 30, 'A', '一店', undefined],
        [0, 20, 'A', '一店', 'R'],
        [0, 10, 'A', '一店', 'L'],
      ],
    },
    {
      name: 'equal and missing times within a rank',
      specs: [
        [1, undefined, 'A', '一店', 'L'],
        [1, 20, 'B', '一店', 'L'],
        [1, 20, 'C', '一店', 'R'],
        [1, undefined, 'B', '一店', 'R'],
      ],
    },
    {
      name: 'a group spread over every rank is pulled up to its best row',
      specs: [
        [2, 59, 'A', '一店', 'R'],
        [2, 58, 'B', '一店', 'L'],
        [1, 30, 'B', '二店', 'R'],
        [0, 1, 'A', '一店', 'L'],
        [1, 31, 'A', '一店', 'R'],
        [0, 2, 'C', '一店', 'L'],
        [2, 0, 'C', '一店', 'R'],
      ],
    },
    {
      name: 'names that would join into the same text stay apart',
      specs: [
        [0, 10, 'A', 'B店', 'L'],
        [0, 9, 'AB', '店', 'R'],
        [0, 8, 'A', 'B店', 'R'],
        [0, 7, 'A","B', '店', 'R'],
      ],
    },
  ])('$name', ({ specs }) => {
    const rows = build(specs);
    expect(order(rows, groupedOrder)).toEqual(order(rows, groupedOrderByScan));
  });

  it.each([
    { seed: 1, count: 40, customers: 3 },
    { seed: 2, count: 200, customers: 12 },
    { seed: 3, count: 500, customers: 150 },
    { seed: 4, count: 1000, customers: 30 },
  ])('seeded rows: seed $seed, $count rows, $customers customers', ({ seed, count, customers }) => {
    const rows = sampleRows(count, seed, customers);
    const ids = order(rows, groupedOrder);
    expect(ids).toEqual(order(rows, groupedOrderByScan));
    expect([...ids].sort((a, b) => a - b)).toEqual(rows.map((r) => r.id));
  });
});
