import { describe, expect, it } from 'vitest';
import type { Dept } from '@/api/system/dept';
import { buildDeptTree, parentOptions } from './deptTree';

function dept(deptId: number, parentId: number, deptName: string): Dept {
  return { deptId, parentId, deptName, orderNum: 0, leader: '', phone: '', email: '', status: 1 };
}

// 岚溪集团 ─┬─ 华东 ─── 杭州店
//          └─ 华南
const group = [
  dept(1, 0, '岚溪集团'),
  dept(2, 1, '华东'),
  dept(3, 2, '杭州店'),
  dept(4, 1, '华南'),
];

/** Names by level: "name[child, child[...]]". */
function shape<T extends { children?: T[] }>(nodes: T[], name: (node: T) => string): string {
  return nodes
    .map((n) => (n.children ? `${name(n)}[${shape(n.children, name)}]` : name(n)))
    .join(', ');
}
const deptShape = (list: Dept[]) => shape(list, (d: Dept) => d.deptName);

describe('buildDeptTree', () => {
  it.each([
    ['the whole list', group, '岚溪集团[华东[杭州店], 华南]'],
    // A search that finds only lower levels: no top level, shown flat as delivered.
    ['only lower-level matches', [group[1], group[2]], '华东, 杭州店'],
    // A top-level match: only it, with the matches hanging below it through matching parents.
    ['a top-level match with others', [group[0], group[2], group[3]], '岚溪集团[华南]'],
    ['nothing', [], ''],
  ])('%s', (_, list, expected) => {
    expect(deptShape(buildDeptTree(list))).toBe(expected);
  });

  it('leaves the delivered rows untouched', () => {
    const rows = group.map((d) => ({ ...d }));
    buildDeptTree(rows);
    expect(rows.every((d) => d.children === undefined)).toBe(true);
  });
});

describe('parentOptions', () => {
  const tree = buildDeptTree(group);
  const optionShape = (list: ReturnType<typeof parentOptions>) => shape(list, (o) => o.label);

  it.each([
    ['a new department', 0, '岚溪集团 (2) [华东 (1) [杭州店], 华南]'],
    ['a leaf', 3, '岚溪集团 (2) [华东, 华南]'],
    ['a department with a child: both left out', 2, '岚溪集团 (1) [华南]'],
    ['the root: nothing left', 1, ''],
  ])('editing %s', (_, editedId, expected) => {
    expect(optionShape(parentOptions(tree, editedId))).toBe(expected);
  });

  it('offers department ids as values', () => {
    expect(parentOptions(tree, 0)[0].children?.map((o) => o.deptId)).toEqual([2, 4]);
  });
});
