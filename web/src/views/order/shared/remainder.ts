/** Most orders the search export writes in one run. */
export const SEARCH_EXPORT_BATCH = 100;

/**
 * The search export writes one batch. When the search holds more confirmed orders than were
 * written, say so: the rest stay "未导出" and a search narrowed to "未导出" offers them next.
 */
export function remainderWarning(
  written: number,
  total: number | undefined,
  exportedFilter: number | undefined,
): string | undefined {
  const remaining = (total ?? 0) - written;
  if (remaining <= 0) return undefined;
  return exportedFilter === 0
    ? `本次导出${written}条已确认订单，还有${remaining}条未导出，请再次导出`
    : `本次导出${written}条已确认订单，还有${remaining}条未写入本文件，请将导出状态选为“未导出”后再次导出`;
}
