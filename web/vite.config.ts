import { fileURLToPath, URL } from 'node:url';
import { defineConfig, loadEnv } from 'vite';
import vue from '@vitejs/plugin-vue';
import Components from 'unplugin-vue-components/vite';
import AutoImport from 'unplugin-auto-import/vite';
import { ElementPlusResolver } from 'unplugin-vue-components/resolvers';
import { visualizer } from 'rollup-plugin-visualizer';
import { checkApiBaseUrl } from './build/apiBaseUrl.js';
import { contentSecurityPolicyMeta } from './build/contentSecurityPolicy.js';
import { shellAssets } from './build/shellAssets.js';
import { productPictures } from './build/productPictures.js';
import { precompiledMessages } from './build/precompiledMessages.js';

// The bundle report sits beside the output folder: dist is packed into the executable.
const reportFile = (name: string) =>
  fileURLToPath(new URL(`./dist-report/${name}`, import.meta.url));

// The output layout mirrors the desktop host's asset store: index.html and favicon.ico at
// the root, scripts in assets/js, style sheets in assets/css, pictures by extension.
export default defineConfig(({ mode }) => {
  const env = loadEnv(mode, process.cwd(), 'VITE_');
  const apiOrigin = checkApiBaseUrl(env.VITE_API_BASE_URL ?? process.env.VITE_API_BASE_URL);
  return {
    base: './',
    plugins: [
      vue(),
      contentSecurityPolicyMeta(apiOrigin),
      // Element Plus components and their styles are pulled in per use; the type
      // declarations come from element-plus/global (build/types), so nothing is generated.
      AutoImport({ resolvers: [ElementPlusResolver()], dts: false }),
      Components({ resolvers: [ElementPlusResolver()], dts: false, dirs: [] }),
      shellAssets(),
      productPictures(),
      precompiledMessages(),
      visualizer({ filename: reportFile('bundle.html'), template: 'treemap', gzipSize: true }),
      visualizer({ filename: reportFile('bundle.json'), template: 'raw-data', gzipSize: true }),
    ],
    resolve: {
      alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) },
    },
    build: {
      outDir: 'dist',
      emptyOutDir: true,
      assetsInlineLimit: 0,
      chunkSizeWarningLimit: 1024,
      rollupOptions: {
        output: {
          entryFileNames: 'assets/js/[name]-[hash].js',
          chunkFileNames: 'assets/js/[name]-[hash].js',
          assetFileNames: (info) => {
            const ext = (info.names?.[0] ?? info.name ?? '').split('.').pop() ?? 'bin';
            return `assets/${ext}/[name]-[hash][extname]`;
          },
        },
      },
    },
  };
});
