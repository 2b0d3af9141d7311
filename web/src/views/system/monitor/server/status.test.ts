import { describe, expect, it } from 'vitest';
import { cpuGaugeOption, durationText, memoryGaugeOption, sizeText } from './status';
import type { ServerStatus } from '@/api/system/monitor';

// An answer of the server status operation, trimmed to what the gauges read.
const answer = { cpuUsed: 37.5, memUsage: 81.25 } as ServerStatus;

describe('server status gauges', () => {
  it.each([
    ['processor', cpuGaugeOption(answer), 'CPU', 'CPU使用率', 37.5],
    ['memory', memoryGaugeOption(answer), '内存', '内存使用率', 81.25],
  ])('%s gauge shows the server value', (_, option, seriesName, valueName, value) => {
    const series = (option.series as Record<string, unknown>[])[0];
    expect(series).toMatchObject({
      type: 'gauge',
      name: seriesName,
      radius: '80%',
      data: [{ value, name: valueName }],
      title: { fontSize: 14, offsetCenter: [0, '40%'] },
      detail: {
        valueAnimation: true,
        formatter: '{value}%',
        color: 'red',
        fontSize: 36,
        offsetCenter: [0, '80%'],
      },
      axisLine: {
        lineStyle: {
          color: [
            [0.3, '#4dabf7'],
            [0.6, '#69db7c'],
            [0.8, '#ffa94d'],
            [1, '#ff6b6b'],
          ],
        },
      },
    });
    expect(option.tooltip).toEqual({ formatter: '{a} <br/>{b} : {c}%' });
  });
});

describe('sizeText', () => {
  it.each([
    [0, '0.00 Bytes'],
    [1024, '1024.00 Bytes'],
    [1536, '1.50 KB'],
    [1_048_576, '1024.00 KB'],
    [1_048_577, '1.00 MB'],
    ['5368709120', '5.00 GB'],
    [1024 ** 5 * 3, '3072.00 TB'],
  ])('%s → %s', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });
});

describe('durationText', () => {
  it.each([
    [59, '59.00 秒'],
    [60, '60.00 秒'],
    [61, '1.02 分'],
    [3_700, '1.03 小时'],
    [86_400, '24.00 小时'],
    [90_000, '1.04 天'],
    [100_000, '1.16 天'],
    [8_640_000, '100.00 天'],
  ])('%s s → %s', (seconds, text) => {
    expect(durationText(seconds)).toBe(text);
  });
});
