// SPDX-License-Identifier: MIT
// The page as the web's auditors see it: axe-core's accessibility rules in the engine, and, in
// Chromium, whose tool it is, Lighthouse on a desktop and on a phone.
//   node audit.test.mjs SITE_DIR [ENGINE]
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import * as web from './browser.mjs';
import { browser, engine, server } from './fixture.mjs';
import { formFactors, report } from './lighthouse.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

test('axe-core finds no violation of any of its rules', async () => {
  // Loaded as the tests' probe is, before the page: the page's policy lets no script of a
  // test's be evaluated in it.
  const tab = await web.open(browser, server.url, { more: axeSource });
  await web.frames(tab, 2); // axe-core sees the page as it is once drawing
  const violations = await tab.evaluate(async () => {
    const { violations: found } = await window.axe.run(document, { resultTypes: ['violations'] });
    return found.map(({ id, help, nodes }) => `${id}: ${help} (${nodes.map((n) => n.target).join(', ')})`);
  });
  console.log(`${engine}: axe-core ${await tab.evaluate(() => window.axe.version)}, ${violations.length} violations`);
  assert.deepEqual(violations, []);
  await tab.close();
});

if (engine === 'chromium') {
  // Of the performance category only what the page is, not how fast this machine ran it (its
  // score and timings are in bench/web.mjs). render-blocking-resources is left out: this
  // Lighthouse fails on this Chromium's traces there, and the one request leaves nothing to block.
  const noneFound = (audit) => audit.score === 1 && (audit.details?.items ?? []).length === 0;
  const facts = {
    'network-requests': (audit) => audit.details.items.length === 1,
    'total-byte-weight': (audit) => audit.numericValue < 10240,
    'bf-cache': (audit) => audit.score === 1,
    'no-document-write': (audit) => audit.score === 1,
    'uses-passive-event-listeners': (audit) => audit.score === 1,
    'viewport': (audit) => audit.score === 1,
    ...Object.fromEntries(['uses-text-compression', 'unminified-css', 'unminified-javascript',
                           'unused-css-rules', 'unused-javascript', 'duplicated-javascript',
                           'legacy-javascript', 'redirects'].map((id) => [id, noneFound])),
  };
  for (const formFactor of formFactors) {
    test(`Lighthouse on ${formFactor}: 100 in accessibility, best practices and SEO, and nothing to fix in what the page loads`, async () => {
      const lhr = await report(browser, server.url, formFactor);
      const categories = ['accessibility', 'best-practices', 'seo'];
      const scores = Object.fromEntries(categories.map((id) => [id, lhr.categories[id].score]));
      console.log(`Lighthouse ${lhr.lighthouseVersion} on ${formFactor}: ${JSON.stringify(scores)}`);
      const short = categories.flatMap((id) => lhr.categories[id].auditRefs.map((ref) => lhr.audits[ref.id]))
        .filter(({ score, scoreDisplayMode }) => score !== null && score < 1 && scoreDisplayMode !== 'informative')
        .map(({ id, title, displayValue }) => `${id}: ${title}${displayValue ? ` (${displayValue})` : ''}`);
      assert.deepEqual(scores, { 'accessibility': 1, 'best-practices': 1, 'seo': 1 },
                       `short of 100: ${short.join('; ')}`);
      const failed = Object.entries(facts).filter(([id, holds]) => !holds(lhr.audits[id]))
        .map(([id]) => `${id}: ${lhr.audits[id].title} (${lhr.audits[id].displayValue ?? lhr.audits[id].errorMessage ?? ''})`);
      assert.deepEqual(failed, []);
    });
  }
}
