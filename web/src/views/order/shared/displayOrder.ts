/**
 * Orders of one customer belong together on screen and in workbooks: rows are ranked, then each
 * customer group is pulled up to where its best-ranked row stands, right eye before left.
 */

export interface GroupingKeys<T> {
  /** Smaller ranks come first; rows of one rank are ordered newest first. */
  rank: (row: T) => number;
  createTime: (row: T) => string | undefined;
  customerName: (row: T) => string | undefined;
  deptName: (row: T) => string | undefined;
  eyeSide: (row: T) => string | undefined;
}

/** "YYYY-MM-DD HH:mm:ss" read as local time; an unreadable time sorts as the oldest. */
export function timeValue(text: string | undefined): number {
  if (!text) return Number.NEGATIVE_INFINITY;
  const t = new Date(text.replace(/-/g, '/')).getTime();
  return Number.isNaN(t) ? Number.NEGATIVE_INFINITY : t;
}

/** Rows by rank, newest first within a rank; rows that compare equal keep their order. */
export function rankedOrder<T>(
  rows: readonly T[],
  keys: Pick<GroupingKeys<T>, 'rank' | 'createTime'>,
): T[] {
  // Array.prototype.sort is stable, so rows that compare equal keep the server's order.
  return rows
    .map((row) => ({ row, rank: keys.rank(row), time: timeValue(keys.createTime(row)) }))
    .sort((a, b) => a.rank - b.rank || (b.time > a.time ? 1 : b.time < a.time ? -1 : 0))
    .map((e) => e.row);
}

export function groupedOrder<T>(rows: readonly T[], keys: GroupingKeys<T>): T[] {
  // Groups come in the order of their best-ranked row (a Map keeps insertion order); within a
  // group the right-eye rows come first, each side in rank order.
  const groups = new Map<string, { right: T[]; other: T[] }>();
  for (const row of rankedOrder(rows, keys)) {
    const group = JSON.stringify([keys.customerName(row) ?? '', keys.deptName(row) ?? '']);
    let members = groups.get(group);
    if (!members) {
      members = { right: [], other: [] };
      groups.set(group, members);
    }
    (keys.eyeSide(row) === 'R' ? members.right : members.other).push(row);
  }
  const result: T[] = [];
  for (const { right, other } of groups.values()) {
    for (const row of right) result.push(row);
    for (const row of other) result.push(row);
  }
  return result;
}

const STATUS_RANK: Record<string, number> = { rejected: 0, pending: 1 };

interface OrderLike {
  orderStatus?: string;
  createTime?: string;
  customerName?: string;
  deptName?: string;
  eyeSide?: string;
}

const statusRank = (r: OrderLike) => STATUS_RANK[r.orderStatus ?? ''] ?? 2;

const byOrderFields = {
  createTime: (r: OrderLike) => r.createTime,
  customerName: (r: OrderLike) => r.customerName,
  deptName: (r: OrderLike) => r.deptName,
  eyeSide: (r: OrderLike) => r.eyeSide,
};

/** Screen order of a list page: rejected, then pending, then the rest. */
export function displayOrder<T extends OrderLike>(rows: readonly T[]): T[] {
  return groupedOrder(rows, {
    ...byOrderFields,
    rank: statusRank,
  });
}

/** Screen order of a list whose orders cover both eyes: by status rank, then newest first. */
export function statusTimeOrder<T extends OrderLike>(rows: readonly T[]): T[] {
  return rankedOrder(rows, { rank: statusRank, createTime: (r) => r.createTime });
}

/** Workbook order: newest first regardless of status, customers kept together. */
export function exportOrder<T extends OrderLike>(rows: readonly T[]): T[] {
  return groupedOrder(rows, { ...byOrderFields, rank: () => 0 });
}
