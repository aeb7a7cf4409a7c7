// SPDX-License-Identifier: MIT
// The page as the web's auditors see it: axe-core's accessibility rules in the engine, and, in
// Chromium, whose tool it is, Lighthouse's four categories on a desktop and on a phone.
//   node audit.test.mjs BUILD_WEB_DIR [ENGINE]
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import lighthouse, { desktopConfig } from 'lighthouse';
import * as web from './browser.mjs';
import { browser, engine, server } from './fixture.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

test('axe-core finds no violation of any of its rules', async () => {
  const tab = await web.open(browser, server.url);
  await web.sleep(300); // drawing
  const violations = await tab.evaluate(async (source) => {
    (0, eval)(source); // as a script of the page, in its global scope
    const { violations: found } = await window.axe.run(document, { resultTypes: ['violations'] });
    return found.map(({ id, help, nodes }) => `${id}: ${help} (${nodes.map((n) => n.target).join(', ')})`);
  }, axeSource);
  console.log(`${engine}: axe-core ${await tab.evaluate(() => window.axe.version)}, ${violations.length} violations`);
  assert.deepEqual(violations, []);
  await tab.close();
});

if (engine === 'chromium') {
  for (const [formFactor, config] of [['desktop', desktopConfig], ['mobile', undefined]]) {
    test(`Lighthouse gives 100 in performance, accessibility, best practices and SEO on ${formFactor}`, async () => {
      const { port } = new URL(browser.endpoint());
      const { lhr } = await lighthouse(server.url, { port: Number(port), output: 'json', logLevel: 'error' },
                                       config);
      const scores = Object.fromEntries(Object.values(lhr.categories).map(({ id, score }) => [id, score]));
      console.log(`Lighthouse ${lhr.lighthouseVersion} on ${formFactor}: ${JSON.stringify(scores)}; ` +
                  `first contentful paint ${lhr.audits['first-contentful-paint'].displayValue}`);
      const short = Object.values(lhr.audits)
        .filter(({ score, scoreDisplayMode }) => score !== null && score < 1 && scoreDisplayMode !== 'informative')
        .map(({ id, title, displayValue }) => `${id}: ${title}${displayValue ? ` (${displayValue})` : ''}`);
      assert.deepEqual(scores, { 'performance': 1, 'accessibility': 1, 'best-practices': 1, 'seo': 1 },
                       `short of 100: ${short.join('; ')}`);
    });
  }
}
