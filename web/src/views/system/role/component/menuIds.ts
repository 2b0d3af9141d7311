/** The part of the permission tree that saving reads. */
export interface CheckedKeysSource {
  getHalfCheckedKeys: () => (string | number)[];
  getCheckedKeys: (leafOnly?: boolean) => (string | number)[];
}

/**
 * The granted menu entries of a role: half-checked parents first, then the checked entries.
 * With linkage off nothing is half-checked, so only the checked entries remain.
 */
export function checkedMenuIds(tree: CheckedKeysSource): number[] {
  return [...tree.getHalfCheckedKeys(), ...tree.getCheckedKeys(false)].map(Number);
}
