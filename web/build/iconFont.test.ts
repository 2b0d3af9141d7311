import { describe, expect, it } from 'vitest';
import { buildIconFont, iconFontCss, ICON_GLYPHS, toGlyphPath } from './iconFont';

function tableOffset(font: Uint8Array, tag: string): number {
  const view = new DataView(font.buffer, font.byteOffset, font.byteLength);
  const count = view.getUint16(4);
  for (let i = 0; i < count; i++) {
    const entry = 12 + i * 16;
    const name = String.fromCharCode(...font.subarray(entry, entry + 4));
    if (name === tag) return view.getUint32(entry + 8);
  }
  throw new Error(`no ${tag} table`);
}

describe('icon font', () => {
  it('turns the 24-unit icon grid into font units with y pointing up', () => {
    expect(toGlyphPath('<svg><path d="M0,0L24,24" /></svg>')).toBe('M0 896L1024-128');
    expect(() => toGlyphPath('<svg><circle r="3"/></svg>')).toThrow('no path');
  });

  it('has a distinct glyph for every icon class the client uses', async () => {
    const font = await buildIconFont();
    const used = [
      'shouye',
      'diannao',
      'fuhao-zhongwen',
      'fuhao-yingwen',
      'fullscreen',
      'tuichuquanping',
      'skin',
      'xianshimima',
      'yincangmima',
      'ziti',
    ];
    const contents = used.map((name) => {
      const rule = new RegExp(`\\.icon-${name}:before \\{\\n  content: '\\\\(e[0-9a-f]{3})'`);
      return rule.exec(font.css)?.[1];
    });
    expect(contents.every(Boolean)).toBe(true);
    expect(new Set(contents).size).toBe(used.length);

    const maxp = tableOffset(font.ttf, 'maxp');
    const glyphCount = new DataView(font.ttf.buffer, font.ttf.byteOffset).getUint16(maxp + 4);
    expect(glyphCount).toBeGreaterThan(Object.keys(ICON_GLYPHS).length);
    expect(String.fromCharCode(...font.woff.subarray(0, 4))).toBe('wOFF');
    expect(String.fromCharCode(...font.woff2.subarray(0, 4))).toBe('wOF2');
  });

  it('refers to its font files next to the stylesheet, versioned by content', () => {
    const css = iconFontCss([{ name: 'a', codePoint: 0xe001, path: 'M0 0' }], 'abc');
    const urls = [...css.matchAll(/url\('([^']+)'\)/g)].map((m) => m[1]);
    expect(urls).toEqual(['iconfont.woff2?t=abc', 'iconfont.woff?t=abc', 'iconfont.ttf?t=abc']);
  });
});
