import { it } from 'vitest';
import { launchBrowser, newPage, signIn } from './harness';

it('debug', async () => {
  const browser = await launchBrowser();
  const { page } = await newPage(browser);
  page.on('console', (m) => console.log('console:', m.type(), m.text()));
  page.on('pageerror', (e) => console.log('pageerror:', e.message));
  await signIn(page, 'store1');
  await page.waitForTimeout(3000);
  await page.screenshot({ path: '/tmp/wo-home.png' });
  console.log('url', page.url());
  console.log('menutext', await page.locator('.el-menu').allInnerTexts());
  void ('menus', await page.evaluate(() => sessionStorage.getItem('userMenu')?.slice(0, 2000)));
  await browser.close();
});
