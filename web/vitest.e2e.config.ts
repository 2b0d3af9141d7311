import { defineConfig } from 'vitest/config';

// Browser tests: one server stack for the run, files one after another (they share it).
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    globalSetup: ['e2e/globalSetup.ts'],
    setupFiles: ['e2e/cspSetup.ts'],
    fileParallelism: false,
    testTimeout: 180_000,
    hookTimeout: 120_000,
    // Toasts and answers arrive after a server round trip on a busy machine.
    expect: { poll: { timeout: 20_000 } },
  },
});
