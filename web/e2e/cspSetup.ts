// Every page the browser tests open runs under the start page's Content-Security-Policy: a test
// fails when anything it did was refused by the policy.
import { afterEach, expect } from 'vitest';
import { takeCspViolations } from './harness';

afterEach(() => {
  expect(takeCspViolations(), 'Content-Security-Policy violations').toEqual([]);
});
