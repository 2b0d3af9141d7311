import type { ComposeOption } from 'echarts/core';
import type { GaugeSeriesOption } from 'echarts/charts';
import type { AriaComponentOption, TooltipComponentOption } from 'echarts/components';

export type GaugeOption = ComposeOption<
  GaugeSeriesOption | TooltipComponentOption | AriaComponentOption
>;

/** The dial's colour bands, by share of the range. */
const BANDS: [number, string][] = [
  [0.3, '#4dabf7'],
  [0.6, '#69db7c'],
  [0.8, '#ffa94d'],
  [1, '#ff6b6b'],
];

/** One per-cent gauge: series `seriesName` showing `value` under `valueName`. */
export function gaugeOption(seriesName: string, valueName: string, value: number): GaugeOption {
  return {
    aria: { enabled: true },
    tooltip: { formatter: '{a} <br/>{b} : {c}%' },
    series: [
      {
        name: seriesName,
        type: 'gauge',
        radius: '80%',
        title: { fontSize: 14, offsetCenter: [0, '40%'] },
        axisLine: { lineStyle: { color: BANDS } },
        detail: {
          valueAnimation: true,
          formatter: '{value}%',
          color: 'red',
          fontSize: 36,
          offsetCenter: [0, '80%'],
        },
        data: [{ value, name: valueName }],
      },
    ],
  };
}

export function cpuGaugeOption(status: { cpuUsed: number }): GaugeOption {
  return gaugeOption('CPU', 'CPU使用率', status.cpuUsed);
}

export function memoryGaugeOption(status: { memUsage: number }): GaugeOption {
  return gaugeOption('内存', '内存使用率', status.memUsage);
}

const SIZE_UNITS = ['Bytes', 'KB', 'MB', 'GB', 'TB'];

/** A byte count as "1.50 KB": steps of 1024 up to TB, two decimals. */
export function sizeText(value: number | string): string {
  let size = Number(value);
  let unit = 0;
  while (size > 1024 && unit < SIZE_UNITS.length - 1) {
    size /= 1024;
    unit++;
  }
  return `${size.toFixed(2)} ${SIZE_UNITS[unit]}`;
}

/** A number of seconds as "1.03 小时": seconds, minutes and hours step by 60, hours by 24. */
export function durationText(value: number | string): string {
  let amount = Number(value);
  let unit = '秒';
  const next: Record<string, string> = { 秒: '分', 分: '小时', 小时: '天' };
  while ((amount > 60 && unit !== '小时' && unit !== '天') || (amount > 24 && unit === '小时')) {
    amount /= unit === '小时' ? 24 : 60;
    unit = next[unit];
  }
  return `${amount.toFixed(2)} ${unit}`;
}
