// SPDX-License-Identifier: MIT
// browser-shot.mjs OUTPUT SECONDS: the browser build's page in headless Chromium, as a PNG of it
// at that many seconds of the page's clock, which is held there, so the picture is the same
// however long the machine takes.
import { fileURLToPath } from 'node:url';
import * as web from '../web/tests/browser.mjs';
import { window } from '../web/tests/expected.mjs';

const [output, seconds] = process.argv.slice(2);
const server = await web.serve(fileURLToPath(new URL('../build-web/site', import.meta.url)));
const browser = await web.launch('chromium', server);
try {
  // The page with a little room around the window at its own size.
  const viewport = { width: window.width + 48, height: window.height + 140 };
  const tab = await web.open(browser, server.url, { viewport, heldClock: true });
  await web.setClock(tab, Number(seconds) * 1000);
  await tab.page.screenshot({ path: output, clip: { x: 0, y: 0, ...viewport } });
  const problems = await tab.problems(server.url);
  if (problems.length > 0) throw new Error(`the page reported: ${problems.join('; ')}`);
} finally {
  await browser.close();
  await server.close();
}
