import type { Dept } from '@/api/system/dept';
import { handleTree } from '@/utils/common';

/** The department tree of a flat list (top level under 0; a list without one stays flat). */
export function buildDeptTree(list: Dept[]): Dept[] {
  return handleTree(list, 'deptId', 'parentId', 'children', 0);
}

/** A choice of the parent chooser. */
export type ParentOption = {
  deptId: number;
  /** The name, followed by " (n) " when the department has n children on offer. */
  label: string;
  children?: ParentOption[];
};

/**
 * The parent choices for a department being edited: the tree without that department and
 * the ones below it, which would make the tree a cycle. A new department (0) excludes nothing.
 */
export function parentOptions(tree: Dept[], editedId: number): ParentOption[] {
  const options: ParentOption[] = [];
  for (const dept of tree) {
    if (editedId !== 0 && dept.deptId === editedId) continue;
    const children = parentOptions(dept.children ?? [], editedId);
    options.push(
      children.length > 0
        ? { deptId: dept.deptId, label: `${dept.deptName} (${children.length}) `, children }
        : { deptId: dept.deptId, label: dept.deptName },
    );
  }
  return options;
}
