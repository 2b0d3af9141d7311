import { readFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { createRequire } from 'node:module';
import svgpath from 'svgpath';
import svg2ttf from 'svg2ttf';
import ttf2woff from 'ttf2woff';
import { compress as ttf2woff2 } from 'wawoff2';

// The application's icon font: class name (after "icon-") → Material Design Icons glyph.
// The first group is what the shell and the sign-in page show; the rest serve menu entries.
export const ICON_GLYPHS: Readonly<Record<string, string>> = {
  shouye: 'home',
  diannao: 'monitor',
  'fuhao-zhongwen': 'ideogram-cjk',
  'fuhao-yingwen': 'alphabetical-variant',
  fullscreen: 'fullscreen',
  tuichuquanping: 'fullscreen-exit',
  skin: 'palette-outline',
  xianshimima: 'eye-outline',
  yincangmima: 'eye-off-outline',
  ziti: 'format-size',
  xitongshezhi: 'cog-outline',
  caidan: 'menu',
  dingdan: 'clipboard-text-outline',
  yonghu: 'account-outline',
  jiaoseguanli: 'account-key-outline',
  bumen: 'sitemap-outline',
  zidian: 'book-open-variant',
  jiankong: 'chart-line',
  rizhi: 'text-box-outline',
  yanjing: 'eye',
  jingpian: 'glasses',
};

export const FONT_NAME = 'iconfont';
const UNITS_PER_EM = 1024;
const ASCENT = 896;
const SOURCE_BOX = 24; // every Material Design icon is drawn on a 24 × 24 grid
const FIRST_CODE_POINT = 0xe001; // private use area

const require = createRequire(import.meta.url);

export interface Glyph {
  name: string;
  codePoint: number;
  path: string; // in font units, y pointing up
}

/** Reads one icon's single path and turns it into font units (SVG fonts have y up). */
export function toGlyphPath(svg: string): string {
  const d = /<path[^>]*\sd="([^"]+)"/.exec(svg)?.[1];
  if (!d) throw new Error('icon has no path');
  const scale = UNITS_PER_EM / SOURCE_BOX;
  return svgpath(d).scale(scale, -scale).translate(0, ASCENT).abs().round(1).toString();
}

export function loadGlyphs(glyphs: Readonly<Record<string, string>> = ICON_GLYPHS): Glyph[] {
  return Object.entries(glyphs).map(([name, source], i) => ({
    name,
    codePoint: FIRST_CODE_POINT + i,
    path: toGlyphPath(readFileSync(require.resolve(`@mdi/svg/svg/${source}.svg`), 'utf8')),
  }));
}

export function svgFont(glyphs: Glyph[]): string {
  const body = glyphs
    .map(
      (g) =>
        `<glyph glyph-name="${g.name}" unicode="&#x${g.codePoint.toString(16)};" ` +
        `horiz-adv-x="${UNITS_PER_EM}" d="${g.path}"/>`,
    )
    .join('');
  return (
    `<svg xmlns="http://www.w3.org/2000/svg"><defs><font id="${FONT_NAME}" ` +
    `horiz-adv-x="${UNITS_PER_EM}"><font-face font-family="${FONT_NAME}" ` +
    `units-per-em="${UNITS_PER_EM}" ascent="${ASCENT}" descent="${ASCENT - UNITS_PER_EM}"/>` +
    `<missing-glyph horiz-adv-x="0"/>${body}</font></defs></svg>`
  );
}

export function iconFontCss(glyphs: Glyph[], version: string): string {
  const src = (ext: string, format: string) =>
    `url('${FONT_NAME}.${ext}?t=${version}') format('${format}')`;
  const rules = glyphs
    .map((g) => `.icon-${g.name}:before {\n  content: '\\${g.codePoint.toString(16)}';\n}\n`)
    .join('');
  return (
    '/* Glyphs: Material Design Icons by Pictogrammers, Apache License 2.0\n' +
    ' * (https://www.apache.org/licenses/LICENSE-2.0). */\n' +
    `@font-face {\n  font-family: '${FONT_NAME}';\n  src:\n    ` +
    [src('woff2', 'woff2'), src('woff', 'woff'), src('ttf', 'truetype')].join(',\n    ') +
    ';\n}\n' +
    `.${FONT_NAME} {\n  font-family: '${FONT_NAME}' !important;\n  font-size: 16px;\n` +
    '  font-style: normal;\n  -webkit-font-smoothing: antialiased;\n' +
    '  -moz-osx-font-smoothing: grayscale;\n}\n' +
    rules
  );
}

export interface IconFontFiles {
  css: string;
  ttf: Uint8Array;
  woff: Uint8Array;
  woff2: Uint8Array;
}

/** Builds the stylesheet and the three font files; the output only changes with the glyphs. */
export async function buildIconFont(
  glyphs: Readonly<Record<string, string>> = ICON_GLYPHS,
): Promise<IconFontFiles> {
  const loaded = loadGlyphs(glyphs);
  const svg = svgFont(loaded);
  const version = createHash('sha256').update(svg).digest('hex').slice(0, 10);
  // A fixed time stamp keeps the font bytes identical between builds.
  const ttf = Uint8Array.from(svg2ttf(svg, { ts: 0, version: '1.0' }).buffer);
  const woff = Uint8Array.from(ttf2woff(Buffer.from(ttf)));
  const woff2 = Uint8Array.from(await ttf2woff2(ttf));
  return { css: iconFontCss(loaded, version), ttf, woff, woff2 };
}
