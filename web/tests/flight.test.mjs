// SPDX-License-Identifier: MIT
// The page as it loads, and the ship's flight through the canvas.
//   node flight.test.mjs BUILD_WEB_DIR [ENGINE]
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './browser.mjs';
import { browser, engine, server } from './fixture.mjs';

test('the page is titled hello glut, has one black 400x400 canvas with the focus, loads in one request and says nothing', async () => {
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
  assert.equal(seen.title, 'hello glut');
  assert.equal(seen.canvases, 1);
  assert.deepEqual(seen.buffer, [400, 400]);
  assert.deepEqual(seen.css, [400, 400]);
  assert.deepEqual(seen.window, [400, 400], 'the view has a band beside or under the canvas');
  assert.ok(seen.focused, 'the canvas has no keyboard focus');

  const { image } = await web.capture(tab);
  const lit = web.litRegion(image);
  assert.ok(lit.count < 100, `more than the arrow is lit: ${lit.count} pixels`);
  assert.deepEqual(server.served.map(({ path, status }) => `${path} ${status}`), ['/ 200']);
  await web.frames(tab, 10); // well into its run: anything said on the way is said
  assert.deepEqual(await tab.problems(server.url), []);
  await tab.close();
});

test('the 7x13 px arrow rises at 66.7 px/s on the page\'s clock, is gone as it passes the top, and frames go on', async () => {
  const tab = await web.open(browser, server.url, { clockRate: 0.25 }); // a quarter: narrow spans
  const flight = await web.watchFlight(tab);
  const { sightings, bounds } = flight;
  console.log(`${engine}: ship speed ${flight.pixelsPerSecond.toFixed(2)} px/s (fit) over ` +
              `${sightings.length} captures in ${flight.seconds.toFixed(2)} s of the page's clock; ` +
              `a line at 66.7 px/s through all ${flight.spans.length} captures ` +
              (flight.fits ? `with ${(bounds.high - bounds.low).toFixed(1)} px to spare` : 'there is not'));
  assert.ok(sightings.length >= 3 && flight.seconds >= 1,
            `${sightings.length} captures in ${flight.seconds} s while the ship crossed`);
  for (const { arrow } of sightings) {
    assert.ok(arrow.width >= 6 && arrow.width <= 8, `arrow ${arrow.width} px wide`);
    assert.ok(arrow.height >= 12 && arrow.height <= 15, `arrow ${arrow.height} px high`);
    assert.ok(Math.abs(arrow.centreX - 200) <= 1, `arrow centred at x = ${arrow.centreX}`);
  }
  assert.ok(flight.fits, 'no line at 66.7 px/s meets every capture: ' + flight.spans.map(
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
  assert.ok(white >= 13, `${white} white pixels, where the spine alone is 13`);
  assert.deepEqual(others, {}, 'pixels neither white nor black, by colour');
  await tab.close();
});
