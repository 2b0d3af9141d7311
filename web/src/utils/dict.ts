/** One choice of a dictionary, as views use it. */
export interface DictOption {
  label: string;
  value: string | number;
  isDefault: boolean | number;
}

/** The labels of every option whose value equals `value` (1 equals "1"), joined. */
export function selectDictLabel(
  options: ReadonlyArray<{ label: string; value: unknown }>,
  value: unknown,
): string {
  return (
    options
      // Stored values come as numbers or texts depending on the record; match either.
      .filter((option) => option.value == value)
      .map((option) => option.label)
      .join('')
  );
}

/** The `valueField` of the first element whose `keyField` is the text of `value`. */
export function getOptionValue(
  value: unknown,
  list: ReadonlyArray<Record<string, unknown>>,
  keyField = 'key',
  valueField = 'value',
): unknown {
  const text = String(value);
  return list.find((element) => element[keyField] === text)?.[valueField];
}
