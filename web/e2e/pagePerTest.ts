// The browser set-up most test files share: one browser for the file, a fresh context and page
// for each test, closed after it.
import { afterAll, afterEach, beforeAll, beforeEach } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchBrowser, newPage } from './harness';

/** Hands each test's new context and page to `take` before the test runs. */
export function pagePerTest(take: (opened: { context: BrowserContext; page: Page }) => void) {
  let browser: Browser | undefined;
  let context: BrowserContext | undefined;
  beforeAll(async () => {
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
  });
  beforeEach(async () => {
    const opened = await newPage(browser!);
    context = opened.context;
    take(opened);
  });
  afterEach(async () => {
    await context?.close();
  });
}
