// SPDX-License-Identifier: MIT
// The built page is valid HTML by html-validate's recommended rules.
//   node html.test.mjs SITE_DIR
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { HtmlValidate } from 'html-validate';

test('html-validate finds no error or warning in the page', async () => {
  const validator = new HtmlValidate({ extends: ['html-validate:recommended'] });
  const report = await validator.validateFile(join(process.argv[2], 'index.html'));
  const found = report.results.flatMap(({ messages }) =>
    messages.map(({ line, column, ruleId, message }) => `${line}:${column} ${ruleId}: ${message}`));
  assert.deepEqual(found, []);
});
