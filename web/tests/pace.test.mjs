// SPDX-License-Identifier: MIT
// Motion by elapsed time: the same speed when the browser gives only 20 animation frames a second.
//   node pace.test.mjs BUILD_WEB_DIR [ENGINE]
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './browser.mjs';
import { browser, engine, server } from './fixture.mjs';

async function fly(frameIntervalMs) {
  const tab = await web.open(browser, server.url, { frameIntervalMs });
  const before = { work: await web.work(tab), at: performance.now() };
  const flight = await web.watchFlight(tab);
  const framesPerSecond =
    ((await web.work(tab)).frames - before.work.frames) / ((performance.now() - before.at) / 1000);
  assert.deepEqual(await tab.problems(server.url), []);
  await tab.close();
  return { ...flight, framesPerSecond };
}

test('the ship rises at the same speed at full rate and at 20 frames per second', async () => {
  const full = await fly(0);
  const slowed = await fly(50);
  console.log(`${engine}: full rate: ${full.framesPerSecond.toFixed(1)} frames/s, ` +
              `${full.pixelsPerSecond.toFixed(2)} px/s; slowed: ` +
              `${slowed.framesPerSecond.toFixed(1)} frames/s, ${slowed.pixelsPerSecond.toFixed(2)} px/s`);
  assert.ok(Math.abs(slowed.framesPerSecond - 20) <= 5, `slowed to ${slowed.framesPerSecond}/s`);
  assert.ok(full.framesPerSecond > 1.5 * slowed.framesPerSecond, `full ${full.framesPerSecond}/s`);
  for (const { pixelsPerSecond } of [full, slowed]) {
    assert.ok(Math.abs(pixelsPerSecond - web.pixelsPerSecond) <= 0.1 * web.pixelsPerSecond,
              `${pixelsPerSecond} px/s`);
  }
});
