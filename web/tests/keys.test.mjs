// SPDX-License-Identifier: MIT
// Keys typed at the page: only q ends the program, and then nothing runs any more.
//   node keys.test.mjs BUILD_WEB_DIR [ENGINE]
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './browser.mjs';
import { browser, server } from './fixture.mjs';

const status = (tab) => tab.evaluate(() => document.querySelector('#status').textContent);

// The arrow on the canvas now, and the most lit pixels in one of its columns: its spine, when
// it stands upright.
async function arrowNow(tab) {
  const { image } = await web.capture(tab);
  const arrow = web.litRegion(image);
  arrow.tallestColumn = 0;
  for (let x = arrow.left; x <= arrow.right; x++) {
    let lit = 0;
    for (let y = arrow.top; y <= arrow.bottom; y++) {
      const i = (y * image.width + x) * 4;
      if (image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2] > 0) lit++;
    }
    arrow.tallestColumn = Math.max(arrow.tallestColumn, lit);
  }
  return arrow;
}

async function type(tab, keys) {
  for (const key of keys) await tab.keyDown(key);
  for (const key of [...keys].reverse()) await tab.keyUp(key);
}

// The page's clock is held, and moved on by the test between keys: each frame after a key is the
// frame of an undisturbed flight at that time, however long this machine takes to type.
const step = 200; // ms of the page's clock between keys: 13.3 px of the flight

test('keys other than q change nothing: the ship flies on as if they never came; q ends it with status 0, and then no frame or timer runs', async () => {
  const tab = await web.open(browser, server.url, { heldClock: true });
  await web.setClock(tab, step);
  const running = await status(tab);
  const first = await arrowNow(tab);
  assert.ok(first.count > 0 && first.top > 0, 'the ship is not there');
  const strokes = [['Q'], ['Shift', 'KeyQ'], ['Escape'], ['F1'], ['Enter'], [' '], ['a'],
                   ['w'], ['z'], ['Control', 'KeyQ'], ['ArrowUp'], ['Shift']];
  for (const [n, keys] of strokes.entries()) {
    const name = keys.join('+');
    const before = await web.work(tab);
    await type(tab, keys);
    await web.frames(tab, 3, before); // the key has been seen, and drawing went on after it
    assert.equal(await status(tab), running, `${name} changed the page`);
    const ms = step * (n + 2);
    await web.setClock(tab, ms);
    const arrow = await arrowNow(tab);
    // Upright, its spine in one column; a line's pixels at a fraction of a row vary by one or two.
    assert.ok(arrow.tallestColumn >= 12, `turned by ${name}: ${JSON.stringify(arrow)}`);
    assert.ok(arrow.width >= 6 && arrow.width <= 8 && arrow.height >= 12 && arrow.height <= 15,
              `reshaped by ${name}: ${arrow.width}x${arrow.height}`);
    assert.ok(Math.abs(arrow.centreX - 200) <= 1, `moved sideways by ${name}: ${arrow.centreX}`);
    const expected = first.top - ((ms - step) / 1000) * web.pixelsPerSecond;
    assert.ok(Math.abs(arrow.top - expected) <= 1,
              `after ${name}, at ${ms} ms, the ship's nose is on row ${arrow.top}, not ${expected.toFixed(1)}`);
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
