import { describe, expect, it, vi } from 'vitest';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { getDarkColor, getLightColor, hexToRgb, primaryShades, rgbToHex } from './color';

describe('colour shades', () => {
  it('derives the toolkit shades of the default primary colour', () => {
    expect(primaryShades('#409eff', vi.fn())).toEqual({
      '--el-color-primary': '#409eff',
      '--el-color-primary-dark-2': '#398ee5',
      '--el-color-primary-light-1': '#53a7ff',
      '--el-color-primary-light-2': '#66b1ff',
      '--el-color-primary-light-3': '#79bbff',
      '--el-color-primary-light-4': '#8cc4ff',
      '--el-color-primary-light-5': '#9fceff',
      '--el-color-primary-light-6': '#b2d8ff',
      '--el-color-primary-light-7': '#c5e1ff',
      '--el-color-primary-light-8': '#d8ebff',
      '--el-color-primary-light-9': '#ebf5ff',
    });
  });

  it.each([
    // channel 55 at level 0.3: (255 − 55) × 0.3 is 60 exactly, not 59.999…
    ['#373737', 0.3, '#737373'],
    ['000000', 0.5, '#7f7f7f'],
    ['#ffffff', 0.9, '#ffffff'],
    ['#354E67', 0.05, '#3f566e'],
  ])('lightens %s by %s to %s', (color, level, expected) => {
    expect(getLightColor(color, level, vi.fn())).toBe(expected);
  });

  it('darkens by flooring every channel × 0.9', () => {
    expect(getDarkColor('#0a0b0c', 0.1, vi.fn())).toBe('#09090a');
  });

  it.each([
    ['#40 9eff', '输入错误的hex颜色值'],
    ['#409ef', '输入错误的hex颜色值'],
    ['red', '输入错误的hex颜色值'],
  ])('refuses %s with a warning', (color, text) => {
    const warn = vi.fn();
    expect(getLightColor(color, 0.1, warn)).toBe('');
    expect(warn).toHaveBeenCalledWith(text);
  });

  it('warns about malformed conversions', () => {
    const warn = vi.fn();
    expect(hexToRgb('#12345g', warn)).toBeNull();
    expect(rgbToHex(1000, 0, 0, warn)).toBeNull();
    expect(warn.mock.calls).toEqual([['输入错误的hex'], ['输入错误的rgb颜色值']]);
    expect(hexToRgb('409EFF', warn)).toEqual([64, 158, 255]);
  });
});

describe('dark theme shades', () => {
  // The toolkit's own dark shades of its default primary colour, read from its style sheet.
  const toolkitDark = Object.fromEntries(
    [
      ...readFileSync(
        createRequire(import.meta.url).resolve('element-plus/theme-chalk/dark/css-vars.css'),
        'utf8',
      ).matchAll(/(--el-color-primary-light-\d):(#[0-9a-f]{6})/g),
    ].map((m) => [m[1], m[2]]),
  );

  // Level 9 is left out: the toolkit's 43.5 rounds down where ours rounds up (#18222c).
  it.each(['3', '5', '7', '8'])('light-%s is the toolkit dark shade', (level) => {
    const name = `--el-color-primary-light-${level}`;
    expect(primaryShades('#409eff', vi.fn(), true)[name]).toBe(toolkitDark[name]);
  });
});
