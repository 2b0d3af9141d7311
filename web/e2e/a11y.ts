// axe-core in the browser tests: the WCAG 2.1 A and AA rules run over the page as it stands;
// the critical and serious findings are kept, less the colours the product's own design names
// (listed with their ratios in web/README.md).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';

const axeSource = readFileSync(
  createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
  'utf8',
);

const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

/**
 * Text and background pairs the design names and keeps although they fall short of 4.5:1
 * (foreground, background, as axe reports them). Each is in web/README.md with its ratio.
 */
export const NAMED_COLOURS: readonly [string, string][] = [
  // The toolkit's semantic colours: primary buttons, links, checked radios, active tabs and
  // menu items, plain primary buttons; success, warning and danger buttons; info tags.
  ['#ffffff', '#409eff'],
  ['#409eff', '#ffffff'],
  ['#409eff', '#ebf5ff'],
  ['#ffffff', '#67c23a'],
  ['#ffffff', '#e6a23c'],
  ['#ffffff', '#f56c6c'],
  ['#909399', '#f4f4f5'],
  // Finished steps of the order forms' step bars (success), the forms' error messages (danger).
  ['#67c23a', '#ffffff'],
  ['#f56c6c', '#ffffff'],
  // The partner form's eye banners: success and primary text on their 8 % grounds.
  ['#67c23a', '#f3faef'],
  ['#409eff', '#f0f7ff'],
  // The OK-lens detail's 待审核 badge and its 订单号 line; the light success and warning tags
  // (order states); the custom detail's card of an eye not ordered (#999 on #e8e8e8 at 70 %
  // opacity over white).
  ['#1890ff', '#e6f7ff'],
  ['#909399', '#ffffff'],
  ['#67c23a', '#f0f9eb'],
  ['#e6a23c', '#fdf6ec'],
  ['#b8b8b8', '#efefef'],
];

interface AxeNode {
  target: string[];
  html: string;
  any: { data?: { fgColor?: string; bgColor?: string } | null }[];
}

interface AxeViolation {
  id: string;
  impact: string | null;
  nodes: AxeNode[];
}

/** One finding: the rule, the element and, for contrast, its two colours. */
export interface Finding {
  rule: string;
  impact: string;
  target: string;
  html: string;
  colours?: string;
}

function named(node: AxeNode): boolean {
  const data = node.any.find((c) => c.data?.fgColor)?.data;
  if (!data) return false;
  return NAMED_COLOURS.some(([fg, bg]) => fg === data.fgColor && bg === data.bgColor);
}

/** The critical and serious WCAG 2.1 A/AA findings on the page now, less the named colours. */
export async function axeFindings(page: Page): Promise<Finding[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
  const violations = await page.evaluate(
    async (tags) =>
      (
        await (
          window as unknown as {
            axe: {
              run(context: Document, options: object): Promise<{ violations: AxeViolation[] }>;
            };
          }
        ).axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] })
      ).violations,
    TAGS,
  );
  const findings: Finding[] = [];
  for (const v of violations) {
    if (v.impact !== 'critical' && v.impact !== 'serious') continue;
    for (const node of v.nodes) {
      if (v.id === 'color-contrast' && named(node)) continue;
      const data = node.any.find((c) => c.data?.fgColor)?.data;
      findings.push({
        rule: v.id,
        impact: v.impact,
        target: node.target.join(' '),
        html: node.html.slice(0, 160),
        colours: data ? `${data.fgColor} on ${data.bgColor}` : undefined,
      });
    }
  }
  return findings;
}
