// SPDX-License-Identifier: MIT
// The page as it loads, and the ship's flight through the canvas.
//   node flight.test.mjs SITE_DIR [ENGINE]
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './browser.mjs';
import { arrowPx, pixelsPerSecond, title, window } from './expected.mjs';
import { browser, engine, server } from './fixture.mjs';

const size = `${window.width}x${window.height}`;
const arrowSize = `${arrowPx.width.toFixed(0)}x${arrowPx.length.toFixed(0)} px`;
const speed = `${pixelsPerSecond.toFixed(1)} px/s`;

test(`the page is titled ${title}, has one black ${size} canvas with the focus, loads in one request and says nothing`, async () => {
  server.served.length = 0;
  const tab = await web.open(browser, server.url);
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

  // Black, or the arrow alone.
  const arrow = web.arrowIn((await web.capture(tab)).image);
  if (arrow.count > 0) assert.deepEqual(arrow.faults, [], 'more than the arrow is lit');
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
  const tab = await web.open(browser, server.url);
  let image;
  for (let tries = 0; tries < 100; tries++) {
    ({ image } = await web.capture(tab));
    if (web.litRegion(image).count > 0) break;
  }
  const { white, others } = web.colours(image);
  const spine = Math.floor(arrowPx.length);
  assert.ok(white >= spine, `${white} white pixels, where the spine alone is ${spine}`);
  assert.deepEqual(others, {}, 'pixels neither white nor black, by colour');
  await tab.close();
});
