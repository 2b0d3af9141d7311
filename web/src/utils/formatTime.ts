const WEEKDAYS = ['日', '一', '二', '三', '四', '五', '六'];
const NUMERALS = ['一', '二', '三', '四'];
const DAY_MS = 86_400_000;

// Whole days between two local calendar dates, free of daylight-saving shifts.
function daysBetween(from: Date, to: Date): number {
  const a = Date.UTC(from.getFullYear(), from.getMonth(), from.getDate());
  const b = Date.UTC(to.getFullYear(), to.getMonth(), to.getDate());
  return Math.round((b - a) / DAY_MS);
}

/**
 * Week number of a date: counted on the Saturday of its Monday-to-Sunday week, from the day
 * after the first Sunday of that Saturday's year.
 */
export function weekOfYear(date: Date): number {
  const day = date.getDay();
  const saturday = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  saturday.setDate(saturday.getDate() + (day === 0 ? -1 : 6 - day));
  const start = new Date(saturday.getFullYear(), 0, 1);
  start.setDate(start.getDate() + ((7 - start.getDay()) % 7) + 1);
  // `|| 0` turns the -0 of early-January dates into 0.
  return Math.ceil(daysBetween(start, saturday) / 7) || 0;
}

function replaceRun(format: string, letter: string, text: (length: number) => string): string {
  return format.replace(new RegExp(`${letter}+`), (run) => text(run.length));
}

/**
 * Formats a date by letter runs: W weekday, Q quarter in words, Z week number, then
 * Y m d H M S q as numbers (a run longer than one letter pads with zeros to its length).
 */
export function formatDate(date: Date, format: string): string {
  const weekday = WEEKDAYS[date.getDay()];
  const quarter = Math.floor(date.getMonth() / 3) + 1;
  const week = weekOfYear(date);
  let out = replaceRun(format, 'W', (n) =>
    n === 1 ? weekday : n === 2 ? `周${weekday}` : `星期${weekday}`,
  );
  out = replaceRun(out, 'Q', (n) =>
    n === 4 ? `第${NUMERALS[quarter - 1]}季度` : NUMERALS[quarter - 1],
  );
  out = replaceRun(out, 'Z', (n) => (n === 3 ? `第${week}周` : String(week)));
  const numbers: [string, number][] = [
    ['Y', date.getFullYear()],
    ['m', date.getMonth() + 1],
    ['d', date.getDate()],
    ['H', date.getHours()],
    ['M', date.getMinutes()],
    ['S', date.getSeconds()],
    ['q', quarter],
  ];
  for (const [letter, value] of numbers) {
    out = replaceRun(out, letter, (n) => String(value).padStart(n === 1 ? 0 : n, '0'));
  }
  return out;
}
