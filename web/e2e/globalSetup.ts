import type { TestProject } from 'vitest/node';
import { startStack } from './harness';

declare module 'vitest' {
  export interface ProvidedContext {
    dataDir: string;
  }
}

// One server and one asset server for the whole run; test files read the data folder
// (for the outbox) with inject('dataDir').
export default async function setup(project: TestProject) {
  const stack = await startStack();
  project.provide('dataDir', stack.dataDir);
  return () => stack.stop();
}
