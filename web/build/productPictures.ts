import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, URL } from 'node:url';
import type { Plugin } from 'vite';

// The product pictures of the order chooser are drawn as SVG in src/assets/order and shipped as
// PNG. An import of "….svg?png" renders the drawing with rsvg-convert into a cache file and
// hands that file to the normal asset pipeline, so it is hashed into assets/png like any picture.

const SUFFIX = '?png';
const CACHE_DIR = fileURLToPath(
  new URL('../node_modules/.cache/product-pictures', import.meta.url),
);

/** PNG bytes of an SVG file, at the drawing's own size. */
export function renderSvgToPng(svgFile: string): Buffer {
  return execFileSync('rsvg-convert', ['--format', 'png', svgFile]);
}

export function productPictures(): Plugin {
  return {
    name: 'lanxi-product-pictures',
    enforce: 'pre',
    async resolveId(source, importer) {
      if (!source.endsWith(SUFFIX)) return null;
      const svg = await this.resolve(source.slice(0, -SUFFIX.length), importer, { skipSelf: true });
      if (!svg) return null;
      this.addWatchFile(svg.id);
      mkdirSync(CACHE_DIR, { recursive: true });
      const png = path.join(CACHE_DIR, `${path.basename(svg.id, '.svg')}.png`);
      writeFileSync(png, renderSvgToPng(svg.id));
      return png;
    },
  };
}
