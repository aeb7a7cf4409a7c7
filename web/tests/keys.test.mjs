// SPDX-License-Identifier: MIT
// Keys typed at the page: only q ends the program, and then nothing runs any more.
//   node keys.test.mjs BUILD_WEB_DIR [ENGINE]
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './browser.mjs';
import { browser, server } from './fixture.mjs';

const status = (tab) => tab.evaluate(() => document.querySelector('#status').textContent);

// The canvas row of the ship's nose, or null once it has gone.
async function shipTop(tab) {
  const arrow = web.litRegion((await web.capture(tab)).image);
  return arrow.count > 0 ? arrow.top : null;
}

async function type(tab, keys) {
  for (const key of keys) await tab.keyDown(key);
  for (const key of [...keys].reverse()) await tab.keyUp(key);
}

test('keys other than q change nothing; q ends it with status 0, and then no frame or timer runs', async () => {
  const tab = await web.open(browser, server.url);
  await web.frames(tab, 2);
  const running = await status(tab);
  let top = await shipTop(tab);
  assert.notEqual(top, null, 'the ship is not there');
  const strokes = [['Q'], ['Shift', 'KeyQ'], ['Escape'], ['F1'], ['Enter'], [' '], ['a'],
                   ['w'], ['z'], ['Control', 'KeyQ'], ['ArrowUp'], ['Shift']];
  for (const keys of strokes) {
    const before = await web.work(tab);
    await type(tab, keys);
    await web.frames(tab, 3, before); // the key has been seen, and drawing went on after it
    assert.equal(await status(tab), running, `${keys.join('+')} changed the page`);
    // The flight goes on: higher each time, its nose held at the top row while it leaves, and
    // once gone, gone, and only when by the page's clock its tail has left (3.1 s after the
    // centre). How far it gets between keys depends on how fast this machine types.
    const now = await shipTop(tab);
    const flying = now !== null && top !== null && (now < top || now === 0);
    const flown = await tab.evaluate(() => (performance.now() - window.__work.firstFrame) / 1000);
    assert.ok(flying || (now === null && (top === null || flown > 2.9)),
              `after ${keys.join('+')} the ship's top row went from ${top} to ${now}, ${flown} s in`);
    top = now;
  }

  await type(tab, ['q']);
  await tab.waitFor(() => /ended/.test(document.querySelector('#status').textContent));
  assert.equal(await status(tab), 'hello-glut ended with status 0');
  // What the runtime had already queued when q came may still land, and finds nothing to do.
  await web.browserFrames(tab, 2);
  const ended = await web.work(tab);
  await type(tab, ['q']);
  await web.browserFrames(tab, 60);
  assert.deepEqual(await web.work(tab), ended, 'frames or timers ran after the end');
  assert.deepEqual(await tab.problems(server.url), []);
  await tab.close();
});
