import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';

const require = createRequire(import.meta.url);

// Font Awesome 4.7.0 goes out as css/ and fonts/ with the eot, svg, ttf and woff2 faces only;
// the woff and otf faces are left out, so their references must go too.
export const FONT_AWESOME_FONTS = [
  'fontawesome-webfont.eot',
  'fontawesome-webfont.svg',
  'fontawesome-webfont.ttf',
  'fontawesome-webfont.woff2',
] as const;

export function trimFontAwesomeCss(css: string): string {
  return css.replace(
    /,\s*url\('\.\.\/fonts\/fontawesome-webfont\.woff\?[^']*'\)\s*format\('woff'\)/,
    '',
  );
}

export function fontAwesomeFiles(folder: string): Map<string, Uint8Array | string> {
  const root = dirname(require.resolve('font-awesome/package.json'));
  const files = new Map<string, Uint8Array | string>();
  files.set(
    `${folder}/css/font-awesome.min.css`,
    trimFontAwesomeCss(readFileSync(join(root, 'css/font-awesome.min.css'), 'utf8')),
  );
  for (const font of FONT_AWESOME_FONTS) {
    files.set(`${folder}/fonts/${font}`, readFileSync(join(root, 'fonts', font)));
  }
  return files;
}
