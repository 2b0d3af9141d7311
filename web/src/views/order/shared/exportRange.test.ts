import { describe, expect, it } from 'vitest';
import { checkExportRange } from './exportRange';

describe('checkExportRange', () => {
  it.each([
    [undefined, '导出全部订单必须选择时间范围'],
    [[], '导出全部订单必须选择时间范围'],
    [['2026-12-01 00:00:00'], '导出全部订单必须选择时间范围'],
    [['2026-12-01 00:00:00', '2026-12-08 00:00:01'], '导出时间范围不能超过7天'],
    [['2026-11-01 00:00:00', '2026-12-01 00:00:00'], '导出时间范围不能超过7天'],
  ])('%j is refused with %s', (range, warning) => {
    expect(checkExportRange(range)).toEqual({ warning });
  });

  it('allows exactly seven days and hands back the ends as local date-times', () => {
    const result = checkExportRange(['2026-12-01 00:00:00', '2026-12-08 00:00:00']);
    expect(result).toEqual({
      start: new Date(2026, 11, 1, 0, 0, 0),
      end: new Date(2026, 11, 8, 0, 0, 0),
    });
  });
});
