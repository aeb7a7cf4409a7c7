// SPDX-License-Identifier: MIT
// The page as it loads, and the ship's flight through the canvas: watched as it goes; on the
// page's clock held and moved on, so that it is where the time says, however many frames drew
// it; and with keys typed at the page, of which only q ends the program, and then nothing runs.
//   node flight.test.mjs SITE_DIR [ENGINE]
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './browser.mjs';
import { arrowPx, noseAtTopSeconds, pixelsPerSecond, speed as unitsPerSecond, title, window } from './expected.mjs';
import { browser, engine, server } from './fixture.mjs';

const size = `${window.width}x${window.height}`;
const arrowSize = `${arrowPx.width.toFixed(0)}x${arrowPx.length.toFixed(0)} px`;
const speed = `${pixelsPerSecond.toFixed(1)} px/s`;

test(`the page is titled ${title}, has one black ${size} canvas with the focus, loads in one request and says nothing`, async () => {
  server.served.length = 0;
  const tab = await web.open(browser, server.url, { heldClock: true }); // in view, however slow the look
  await web.frames(tab, 2); // the window takes the focus with its second frame
  const seen = await tab.evaluate(() => {
    const canvases = [...document.querySelectorAll('canvas')];
    const box = canvases[0].getBoundingClientRect();
    const frame = document.querySelector('#window').getBoundingClientRect();
    return {
      title: document.title,
      canvases: canvases.length,
      buffer: [canvases[0].width, canvases[0].height],
      css: [box.width, box.height],
      window: [frame.width, frame.height],
      focused: document.activeElement === canvases[0],
    };
  });
  assert.equal(seen.title, title);
  assert.equal(seen.canvases, 1);
  assert.deepEqual(seen.buffer, [window.width, window.height]);
  assert.deepEqual(seen.css, [window.width, window.height]);
  assert.deepEqual(seen.window, [window.width, window.height], 'the view has a band beside or under the canvas');
  assert.ok(seen.focused, 'the canvas has no keyboard focus');

  // The arrow alone, at the centre.
  assert.deepEqual(web.arrowIn((await web.capture(tab)).image).faults, [], 'the view is not the arrow alone');
  assert.deepEqual(server.served.map(({ path, status }) => `${path} ${status}`), ['/ 200']);
  await web.frames(tab, 10); // well into its run: anything said on the way is said
  assert.deepEqual(await tab.problems(server.url), []);
  await tab.close();
});

test(`the ${arrowSize} arrow rises at ${speed} on the page's clock, is gone as it passes the top, and frames go on`, async () => {
  const tab = await web.open(browser, server.url, { clockRate: 0.25 }); // a quarter: narrow spans
  const flight = await web.watchFlight(tab);
  const { sightings, bounds } = flight;
  console.log(`${engine}: ship speed ${flight.pixelsPerSecond.toFixed(2)} px/s (fit) over ` +
              `${sightings.length} captures in ${flight.seconds.toFixed(2)} s of the page's clock; ` +
              `a line at ${speed} through all ${flight.spans.length} captures ` +
              (flight.fits ? `with ${(bounds.high - bounds.low).toFixed(1)} px to spare` : 'there is not'));
  assert.ok(sightings.length >= 3 && flight.seconds >= 1,
            `${sightings.length} captures in ${flight.seconds} s while the ship crossed`);
  for (const { from, arrow } of sightings) assert.deepEqual(arrow.faults, [], `the arrow at ${from.toFixed(3)} s`);
  assert.ok(flight.fits, `no line at ${speed} meets every capture: ` + flight.spans.map(
    ({ from, to, arrow }) => `${from.toFixed(3)}-${to.toFixed(3)} s: top ${arrow.count ? arrow.top : 'none'}`).join(', '));

  await web.frames(tab, 20, await web.work(tab));
  assert.equal(web.litRegion((await web.capture(tab)).image).count, 0, 'something came back');
  assert.deepEqual(await tab.problems(server.url), []);
  await tab.close();
});

test('the arrow is drawn in white lines on black', async () => {
  const tab = await web.open(browser, server.url, { heldClock: true }); // in view, however slow the look
  await web.setClock(tab, 0);
  const { image } = await web.capture(tab);
  const { white, others } = web.colours(image);
  const spine = Math.floor(arrowPx.length);
  assert.ok(white >= spine, `${white} white pixels, where the spine alone is ${spine}`);
  assert.deepEqual(others, {}, 'pixels neither white nor black, by colour');
  await tab.close();
});

// Motion by elapsed time.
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

test(`the ship rises at ${unitsPerSecond} units a second of its clock, moved by ${steps.join(' ms or by ')} ms at a time`, async () => {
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

// Keys typed at the page.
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
  await web.browserFrames(tab, 2); // the cleared view on the screen, which a capture may take late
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

// The page made taller than the screen, as a longer page around it would be, with a line under it.
function taller() {
  document.addEventListener('DOMContentLoaded', () => {
    const below = document.createElement('p');
    below.textContent = 'below the page';
    below.style.height = '3000px';
    document.body.append(below);
  });
}

test("the browser's own keys work at the window, Ctrl+A selecting the page's text, and the program still gets its keys; only the plain keys that would scroll the page do not, typed at the window", async () => {
  // On the page's clock held at the start: however long the keys take, the ship stays in view.
  const tab = await web.open(browser, server.url, { more: taller, heldClock: true });
  await web.untilSaid(tab, web.says.running);
  await web.frames(tab, 2);
  assert.equal(await tab.evaluate(() => document.activeElement.id), 'canvas');
  const scrolled = () => tab.evaluate(() => window.scrollY);
  for (const keys of [[' '], ['PageDown'], ['ArrowDown'], ['End'], ['Shift', ' ']]) {
    await type(tab, keys);
    await web.browserFrames(tab, 10); // a scroll would have begun
    assert.equal(await scrolled(), 0, `${keys.join('+')} at the window scrolled the page`);
  }
  await type(tab, ['Control', 'a']);
  await web.browserFrames(tab, 2);
  const [heading, selected] = await tab.evaluate(() => [document.querySelector('h1').textContent, String(window.getSelection())]);
  const at = [heading, 'Press q to quit', 'below the page'].map((text) => selected.indexOf(text));
  assert.ok(at.every((from, i) => from >= 0 && from > (at[i - 1] ?? -1)), `Ctrl+A selected not the page's text: ${selected}`);
  assert.equal(await status(tab), web.says.running.status);

  // Elsewhere than at the window the same key scrolls, as the page's own: so the test sees a scroll.
  await tab.click('h1');
  await type(tab, [' ']);
  await tab.waitFor(() => window.scrollY > 0);
  await type(tab, ['q']); // heard wherever the focus is, as before
  await web.untilSaid(tab, web.says.ended);
  assert.deepEqual(await tab.problems(server.url), []);
  await tab.close();
});
