// SPDX-License-Identifier: MIT
// Keys typed at the page: only q ends the program, and then nothing runs any more.
//   node keys.test.mjs SITE_DIR [ENGINE]
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './browser.mjs';
import { noseAtTopSeconds, pixelsPerSecond } from './expected.mjs';
import { browser, server } from './fixture.mjs';

const status = (tab) => tab.evaluate(() => document.querySelector('#status').textContent);

const arrowNow = async (tab) => web.arrowIn((await web.capture(tab)).image);

async function type(tab, keys) {
  for (const key of keys) await tab.keyDown(key);
  for (const key of [...keys].reverse()) await tab.keyUp(key);
}

const strokes = [['Q'], ['Shift', 'KeyQ'], ['Escape'], ['F1'], ['Enter'], [' '], ['a'],
                 ['w'], ['z'], ['Control', 'KeyQ'], ['ArrowUp'], ['Shift']];
// The page's clock is held, and moved on by the test between keys: each frame after a key is the
// frame of an undisturbed flight at that time, however long this machine takes to type. The
// steps, one before the first key and one after each, end a step before the nose reaches the top.
const step = Math.floor((noseAtTopSeconds * 1000) / (strokes.length + 2)); // ms

test('keys other than q change nothing: the ship flies on as if they never came; q ends it with status 0, the view black and the page saying so, and then no frame or timer runs', async () => {
  const tab = await web.open(browser, server.url, { heldClock: true });
  await web.setClock(tab, step);
  const running = await status(tab);
  const first = await arrowNow(tab);
  assert.deepEqual(first.faults, [], 'the arrow before the keys');
  for (const [n, keys] of strokes.entries()) {
    const name = keys.join('+');
    const before = await web.work(tab);
    await type(tab, keys);
    await web.frames(tab, 3, before); // the key has been seen, and drawing went on after it
    assert.equal(await status(tab), running, `${name} changed the page`);
    const ms = step * (n + 2);
    await web.setClock(tab, ms);
    const arrow = await arrowNow(tab);
    assert.deepEqual(arrow.faults, [], `the arrow after ${name}`);
    const expected = first.top - ((ms - step) / 1000) * pixelsPerSecond;
    assert.ok(Math.abs(arrow.top - expected) <= 1,
              `after ${name}, at ${ms} ms, the ship's nose is on row ${arrow.top}, not ${expected.toFixed(1)}`);
  }

  await type(tab, ['q']);
  await web.untilSaid(tab, web.says.ended);
  assert.deepEqual(await web.saying(tab), web.says.ended);
  assert.equal(web.litRegion((await web.capture(tab)).image).count, 0, 'the flight is still shown after the end');
  // What the runtime had already queued when q came may still land, and finds nothing to do.
  await web.browserFrames(tab, 2);
  const ended = await web.work(tab);
  await type(tab, ['q']);
  await web.browserFrames(tab, 60);
  assert.deepEqual(await web.work(tab), ended, 'frames or timers ran after the end');
  assert.deepEqual(await tab.problems(server.url), []);
  await tab.close();
});
