// Runs the benchmarks named on the command line (all when none is named):
//   node bench/run.mjs [displayOrder] [workbooks]
// Each bench/<name>.ts is loaded through Vite's module runner (TypeScript and the `@` alias
// work as in the application) and its default export is run.
import { readdirSync } from 'node:fs';
import { fileURLToPath, URL } from 'node:url';
import console from 'node:console';
import process from 'node:process';
import { runnerImport } from 'vite';

const root = fileURLToPath(new URL('..', import.meta.url));
const benchDir = fileURLToPath(new URL('.', import.meta.url));
const available = readdirSync(benchDir)
  .filter((f) => f.endsWith('.ts') && f !== 'harness.ts')
  .map((f) => f.slice(0, -'.ts'.length));
const names = process.argv.length > 2 ? process.argv.slice(2) : available;

for (const name of names) {
  if (!available.includes(name)) {
    console.error(`unknown benchmark "${name}"; known: ${available.join(', ')}`);
    process.exit(2);
  }
  const { module } = await runnerImport(`${benchDir}${name}.ts`, {
    configFile: false,
    root,
    logLevel: 'warn',
    resolve: { alias: { '@': `${root}src` } },
  });
  await module.default();
}
