const DAY_MS = 24 * 60 * 60 * 1000;
export const EXPORT_RANGE_MAX_DAYS = 7;

/** "YYYY-MM-DD HH:mm:ss" as a local date-time. */
export function localDateTime(text: string): Date {
  return new Date(text.replace(/-/g, '/'));
}

/**
 * The search export needs a chosen range of at most seven days (exactly seven allowed).
 * Returns the warning that stops the export, or the two ends as dates.
 */
export function checkExportRange(
  range: readonly string[] | undefined,
): { warning: string } | { start: Date; end: Date } {
  if (!range || range.length !== 2 || !range[0] || !range[1]) {
    return { warning: '导出全部订单必须选择时间范围' };
  }
  const start = localDateTime(range[0]);
  const end = localDateTime(range[1]);
  if ((end.getTime() - start.getTime()) / DAY_MS > EXPORT_RANGE_MAX_DAYS) {
    return { warning: '导出时间范围不能超过7天' };
  }
  return { start, end };
}
