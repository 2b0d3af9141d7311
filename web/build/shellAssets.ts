import type { Plugin } from 'vite';
import { buildIconFont, FONT_NAME } from './iconFont.js';
import { fontAwesomeFiles } from './fontAwesome.js';

// The two icon-font folders of the output. Their stylesheets are linked from the start page
// (anonymous cross-origin, so the icon selector may read their rules); the font files sit
// next to them and are referred to relatively.
export const ICON_FONT_DIR = 'iconfont';
export const FONT_AWESOME_DIR = 'font-awesome';
export const ICON_FONT_CSS = `${ICON_FONT_DIR}/${FONT_NAME}.css`;
export const FONT_AWESOME_CSS = `${FONT_AWESOME_DIR}/css/font-awesome.min.css`;

async function collect(): Promise<Map<string, Uint8Array | string>> {
  const font = await buildIconFont();
  const files = fontAwesomeFiles(FONT_AWESOME_DIR);
  files.set(ICON_FONT_CSS, font.css);
  files.set(`${ICON_FONT_DIR}/${FONT_NAME}.woff2`, font.woff2);
  files.set(`${ICON_FONT_DIR}/${FONT_NAME}.woff`, font.woff);
  files.set(`${ICON_FONT_DIR}/${FONT_NAME}.ttf`, font.ttf);
  return files;
}

const TYPES: Record<string, string> = {
  css: 'text/css',
  woff2: 'font/woff2',
  woff: 'font/woff',
  ttf: 'font/ttf',
  eot: 'application/vnd.ms-fontobject',
  svg: 'image/svg+xml',
};

export function shellAssets(): Plugin {
  let files: Promise<Map<string, Uint8Array | string>> | undefined;
  const load = () => (files ??= collect());
  return {
    name: 'lanxi-shell-assets',
    async generateBundle() {
      for (const [fileName, source] of await load()) {
        this.emitFile({ type: 'asset', fileName, source });
      }
    },
    transformIndexHtml() {
      return [ICON_FONT_CSS, FONT_AWESOME_CSS].map((href) => ({
        tag: 'link',
        attrs: { rel: 'stylesheet', href: `./${href}`, crossorigin: 'anonymous' },
        injectTo: 'head' as const,
      }));
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const path = (req.url ?? '').split('?')[0].replace(/^\//, '');
        void load().then((all) => {
          const body = all.get(path);
          if (body === undefined) return next();
          res.setHeader('Content-Type', TYPES[path.split('.').pop() ?? ''] ?? 'text/plain');
          res.end(body);
        }, next);
      });
    },
  };
}
