import { fileURLToPath, URL } from 'node:url';
import { defineConfig } from 'vitest/config';
import vue from '@vitejs/plugin-vue';

export default defineConfig({
  plugins: [vue()],
  resolve: {
    alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) },
  },
  test: {
    include: ['src/**/*.test.ts', 'build/**/*.test.ts'],
    environment: 'happy-dom',
    // Element Plus must go through the transform pipeline, or its form validation (async-validator)
    // loads in a shape that silently skips every rule.
    server: { deps: { inline: ['element-plus'] } },
  },
});
