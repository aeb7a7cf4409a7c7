// SPDX-License-Identifier: MIT
// Motion by elapsed time: the ship is where the time says, however many frames drew it.
//   node pace.test.mjs SITE_DIR [ENGINE]
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './browser.mjs';
import { noseAtTopSeconds, pixelsPerSecond, speed } from './expected.mjs';
import { browser, engine, server } from './fixture.mjs';

const steps = [50, 250]; // ms of the page's clock
const lookEvery = Math.max(...steps); // a look that each flight's steps meet
// The last look while the nose is still below the canvas's top.
const lastLook = Math.ceil((noseAtTopSeconds * 1000) / lookEvery - 1) * lookEvery;

// The page's clock is held and moved on `stepMs` at a time, each step drawn in two frames or
// more, however fast this machine is. The nose's row at every look.
async function fly(stepMs) {
  const tab = await web.open(browser, server.url, { heldClock: true });
  const rows = [];
  for (let ms = stepMs; ms <= lastLook; ms += stepMs) {
    await web.setClock(tab, ms);
    if (ms % lookEvery === 0) rows.push(web.litRegion((await web.capture(tab)).image).top);
  }
  const { frames } = await web.work(tab);
  assert.deepEqual(await tab.problems(server.url), []);
  await tab.close();
  return { rows, frames };
}

test(`the ship rises at ${speed} units a second of its clock, moved by ${steps.join(' ms or by ')} ms at a time`, async () => {
  const flights = {};
  for (const stepMs of steps) flights[stepMs] = await fly(stepMs);
  for (const [stepMs, { rows, frames }] of Object.entries(flights)) {
    console.log(`${engine}: ${stepMs} ms a step, ${frames} frames: the nose on rows ${rows.join(' ')}`);
    rows.forEach((row, n) => {
      const ms = (n + 1) * lookEvery;
      const expected = flights[steps[0]].rows[0] - (n * lookEvery / 1000) * pixelsPerSecond;
      assert.ok(Math.abs(row - expected) <= 1,
                `${stepMs} ms a step: at ${ms} ms the nose is on row ${row}, not ${expected.toFixed(1)}`);
    });
  }
});
