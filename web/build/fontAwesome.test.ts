import { describe, expect, it } from 'vitest';
import { FONT_AWESOME_FONTS, fontAwesomeFiles } from './fontAwesome';

describe('Font Awesome copy', () => {
  it('ships a stylesheet whose every font reference is a shipped file', () => {
    const files = fontAwesomeFiles('fa');
    const css = files.get('fa/css/font-awesome.min.css') as string;
    const referenced = [...css.matchAll(/url\('\.\.\/fonts\/([^?'#]+)/g)].map((m) => m[1]);
    expect(new Set(referenced)).toEqual(new Set(FONT_AWESOME_FONTS));
    for (const font of referenced) expect(files.has(`fa/fonts/${font}`)).toBe(true);
    expect(css).toContain('.fa-trash:before');
  });
});
