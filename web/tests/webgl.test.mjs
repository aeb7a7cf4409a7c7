// SPDX-License-Identifier: MIT
// The page in a browser with WebGL turned off: it says what it needs, draws nothing, offers no
// quit control, and fails in no frame.
//   node webgl.test.mjs BUILD_WEB_DIR [ENGINE]
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import * as web from './browser.mjs';

const engine = process.argv[3] ?? 'chromium';
let server, browser;
before(async () => {
  server = await web.serve(process.argv[2]);
  browser = await web.launch(engine, server, { webgl: false });
});
after(async () => {
  await browser?.close();
  await server?.close();
});

test('without WebGL the page says it needs WebGL, draws nothing, disables Quit, and throws nothing', async () => {
  const tab = await web.open(browser, server.url);
  await web.sleep(1000);
  const seen = await tab.evaluate(() => ({
    status: document.querySelector('#status').textContent,
    quitDisabled: document.querySelector('#quit').disabled,
    label: document.querySelector('canvas').getAttribute('aria-label'),
  }));
  console.log(`${engine} without WebGL: "${seen.status}"`);
  assert.equal(seen.status, 'hello-glut needs WebGL, and this browser has it turned off.');
  assert.ok(seen.quitDisabled, 'the quit control is still offered');
  assert.match(seen.label, /nothing drawn/);
  assert.equal(web.litRegion((await web.capture(tab)).image).count, 0, 'something is drawn');
  assert.equal((await web.work(tab)).frames, 0, 'frames are run');
  assert.deepEqual(await tab.problems(server.url), []);
  await tab.close();
});
