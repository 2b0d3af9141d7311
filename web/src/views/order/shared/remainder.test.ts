import { describe, expect, it } from 'vitest';
import { remainderWarning } from './remainder';

describe('search export remainder', () => {
  it.each([
    [100, 100, undefined, undefined],
    [40, 40, 0, undefined],
    [100, undefined, undefined, undefined],
    [100, 130, 0, '本次导出100条已确认订单，还有30条未导出，请再次导出'],
    [
      100,
      130,
      undefined,
      '本次导出100条已确认订单，还有30条未写入本文件，请将导出状态选为“未导出”后再次导出',
    ],
  ])('written %i of %j (filter %j) → %j', (written, total, filter, warning) => {
    expect(remainderWarning(written, total, filter)).toBe(warning);
  });
});
