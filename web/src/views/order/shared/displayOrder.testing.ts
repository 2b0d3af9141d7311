import { rankedOrder, type GroupingKeys } from './displayOrder';

/**
 * The customer grouping as it was first written (one scan of every row per group): the rule the
 * faster grouping must keep, row for row. Used by the tests and the benchmark only.
 */
export function groupedOrderByScan<T>(rows: readonly T[], keys: GroupingKeys<T>): T[] {
  const ranked = rankedOrder(rows, keys);
  const rightEyeFirst = (eye: string | undefined) => (eye === 'R' ? 0 : 1);
  const groupOf = (row: T) =>
    JSON.stringify([keys.customerName(row) ?? '', keys.deptName(row) ?? '']);
  const placed = new Set<string>();
  const result: T[] = [];
  for (const row of ranked) {
    const group = groupOf(row);
    if (placed.has(group)) continue;
    placed.add(group);
    const members = ranked
      .filter((r) => groupOf(r) === group)
      .sort((a, b) => rightEyeFirst(keys.eyeSide(a)) - rightEyeFirst(keys.eyeSide(b)));
    result.push(...members);
  }
  return result;
}

export interface SampleRow {
  id: number;
  rank: number;
  createTime?: string;
  customerName?: string;
  deptName?: string;
  eyeSide?: string;
}

export const sampleKeys: GroupingKeys<SampleRow> = {
  rank: (r) => r.rank,
  createTime: (r) => r.createTime,
  customerName: (r) => r.customerName,
  deptName: (r) => r.deptName,
  eyeSide: (r) => r.eyeSide,
};

/** Small deterministic generator (mulberry32), so a failing seed can be replayed. */
function generator(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * Rows drawn from small pools, so that ties, shared customers, missing fields, unreadable
 * times and eyes other than R/L all occur.
 */
export function sampleRows(count: number, seed: number, customers = 12): SampleRow[] {
  const next = generator(seed);
  const pick = <V>(values: readonly V[]) => values[Math.floor(next() * values.length)];
  const names = [undefined, '', ...Array.from({ length: customers }, (_, i) => `客户${i}`)];
  const depts = [undefined, '', '一店', '二店'];
  const eyes = [undefined, '', 'R', 'L', 'r', 'X'];
  const times = [
    undefined,
    '',
    'not a time',
    ...Array.from({ length: 20 }, (_, i) => `2026-12-0${1 + (i % 3)} 09:${10 + i}:00`),
  ];
  return Array.from({ length: count }, (_, id) => ({
    id,
    rank: Math.floor(next() * 3),
    createTime: pick(times),
    customerName: pick(names),
    deptName: pick(depts),
    eyeSide: pick(eyes),
  }));
}
