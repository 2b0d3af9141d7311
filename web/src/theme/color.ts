import { ElMessage } from 'element-plus';

type Warn = (text: string) => void;
const toast: Warn = (text) => void ElMessage.warning(text);

const HEX = /^#?[0-9a-fA-F]{6}$/;
const RGB_PART = /^\d{1,3}$/;

// Levels are tenths or twentieths; scaling them to integers keeps 0.3 × 200 from landing a
// hair below 60 and flooring to 59.
const scaled = (value: number, level: number) => (value * Math.round(level * 1000)) / 1000;

/** "#RRGGBB" (the "#" optional) → [r, g, b]; null with a warning for anything else. */
export function hexToRgb(hex: string, warn: Warn = toast): [number, number, number] | null {
  if (!HEX.test(hex)) {
    warn('输入错误的hex');
    return null;
  }
  const digits = hex.replace('#', '');
  return [0, 2, 4].map((i) => parseInt(digits.slice(i, i + 2), 16)) as [number, number, number];
}

/** [r, g, b] → "#rrggbb"; null with a warning unless every part is one to three digits. */
export function rgbToHex(r: number, g: number, b: number, warn: Warn = toast): string | null {
  const parts = [r, g, b];
  if (!parts.every((p) => RGB_PART.test(String(p)))) {
    warn('输入错误的rgb颜色值');
    return null;
  }
  return `#${parts.map((p) => p.toString(16).padStart(2, '0')).join('')}`;
}

function shade(color: string, warn: Warn, channel: (c: number) => number): string {
  if (!HEX.test(color)) {
    warn('输入错误的hex颜色值');
    return '';
  }
  const rgb = hexToRgb(color, warn) as [number, number, number];
  return rgbToHex(...(rgb.map(channel) as [number, number, number]), warn) ?? '';
}

/** Every channel × (1 − level), rounded down. */
export function getDarkColor(color: string, level: number, warn: Warn = toast): string {
  return shade(color, warn, (c) => Math.floor(scaled(c, 1 - level)));
}

/** Every channel moved towards white: floor((255 − c) × level + c). */
export function getLightColor(color: string, level: number, warn: Warn = toast): string {
  return shade(color, warn, (c) => Math.floor(scaled(255 - c, level) + c));
}

/** Every channel moved towards the dark theme's ground #141414, rounded as the toolkit does. */
export function getDarkGroundColor(color: string, level: number, warn: Warn = toast): string {
  return shade(color, warn, (c) => Math.round(c + scaled(20 - c, level)));
}

/**
 * The toolkit's custom properties for a primary colour: the colour, one dark and nine light.
 * In the dark theme the light shades (grounds of plain and disabled buttons, of tags) go
 * towards the dark ground instead of white, as the toolkit's own dark colours do.
 */
export function primaryShades(
  primary: string,
  warn: Warn = toast,
  dark = false,
): Record<string, string> {
  const out: Record<string, string> = {
    '--el-color-primary': primary,
    '--el-color-primary-dark-2': getDarkColor(primary, 0.1, warn),
  };
  for (let i = 1; i <= 9; i++) {
    out[`--el-color-primary-light-${i}`] = dark
      ? getDarkGroundColor(primary, i / 10, warn)
      : getLightColor(primary, i / 10, warn);
  }
  return out;
}
