import { it } from 'vitest';
import { launchBrowser, newPage, signIn } from './harness';

it('scratch', async () => {
  const browser = await launchBrowser();
  const { page } = await newPage(browser);
  page.on('pageerror', (e) => console.log('PAGEERROR', e.message));
  page.on('console', (m) => (m.type() === 'error' || m.type() === 'warning') && console.log('CONSOLE', m.type(), m.text().slice(0, 200)));
  await signIn(page, 'admin');
  await page.goto('/home');
  await page.locator('.layout-aside').waitFor();
  for (const layout of ['classic', 'transverse', 'columns']) {
    await page.evaluate((l) => {
      const cfg = JSON.parse(localStorage.getItem('themeConfig') ?? '{}');
      localStorage.setItem('themeConfig', JSON.stringify({ ...cfg, layout: l, isClassicSplitMenu: true, isWartermark: true, isIsDark: l === 'columns' }));
      localStorage.setItem('oldLayout', JSON.stringify(l));
    }, layout);
    await page.reload();
    await page.waitForTimeout(2500);
    await page.screenshot({ path: `/tmp/layout-${layout}.png` });
  }
  await browser.close();
});
