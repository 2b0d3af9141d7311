const GREETINGS: [number, string][] = [
  [5, '凌晨好'],
  [8, '早上好'],
  [11, '上午好'],
  [13, '中午好'],
  [16, '下午好'],
  [18, '傍晚好'],
  [21, '晚上好'],
  [23, '夜里好'],
];

/** The greeting for the local hour of `now`. */
export function greetingByHour(now: Date = new Date()): string {
  const hour = now.getHours();
  return GREETINGS.find(([last]) => hour <= last)?.[1] ?? '夜里好';
}
