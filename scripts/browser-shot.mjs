// SPDX-License-Identifier: MIT
// browser-shot.mjs OUTPUT SECONDS: the browser build's page in headless Chromium, as a PNG taken
// the given number of seconds after it loaded.
import * as web from '../web/tests/browser.mjs';

const [output, seconds] = process.argv.slice(2);
const server = await web.serve(new URL('../build-web', import.meta.url).pathname);
const browser = await web.launch('chromium', server);
try {
  const tab = await web.open(browser, server.url, { viewport: { width: 448, height: 540 } });
  await web.sleep(Number(seconds) * 1000);
  await tab.page.screenshot({ path: output, clip: { x: 0, y: 0, width: 448, height: 540 } });
  const problems = await tab.problems(server.url);
  if (problems.length > 0) throw new Error(`the page reported: ${problems.join('; ')}`);
} finally {
  await browser.close();
  await server.close();
}
