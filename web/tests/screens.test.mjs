// SPDX-License-Identifier: MIT
// The page on other screens than a desktop monitor's: high-density ones, a phone's, and without
// a keyboard or a mouse; and what a screen reader is told.
//   node screens.test.mjs SITE_DIR [ENGINE]
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './browser.mjs';
import { arrowPx, pixelsPerSecond, window } from './expected.mjs';
import { browser, engine, server } from './fixture.mjs';

const status = (tab) => tab.evaluate(() => document.querySelector('#status').textContent);
const ended = (tab) => tab.waitFor(() => /ended/.test(document.querySelector('#status').textContent));
const press = async (tab, key) => {
  await tab.keyDown(key);
  await tab.keyUp(key);
};

// The page's clock at a quarter of time's, where a test looks at the ship, not at its speed: in
// view four times as long, however long this machine takes to look.
const slowed = 0.25;
// Between two looks at a rising ship, of the page's clock: the time it takes to rise 10 px.
const lookMs = (10 / pixelsPerSecond) * 1000;

// Every row of the arrow, from its nose down to its tail, has a lit pixel: no line broke up.
function unbroken(image, arrow) {
  for (let y = arrow.top; y <= arrow.bottom; y++) {
    let lit = false;
    for (let x = arrow.left; x <= arrow.right && !lit; x++) {
      const i = (y * image.width + x) * 4;
      lit = image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2] > 0;
    }
    if (!lit) return false;
  }
  return true;
}

const doubled = `${(arrowPx.width * 2).toFixed(0)}x${(arrowPx.length * 2).toFixed(0)}`;
test(`at device pixel ratio 2 the arrow is drawn in sharp white blocks, ${doubled} device pixels, centred and upright`, async () => {
  const tab = await web.open(browser, server.url,
                             { viewport: { width: 800, height: 600, deviceScaleFactor: 2 }, clockRate: slowed });
  await web.frames(tab, 2);
  const { image } = await web.capture(tab);
  const arrow = web.arrowIn(image, 2);
  console.log(`${engine}, ratio 2: canvas ${image.width}x${image.height} device px, arrow ` +
              `${arrow.width}x${arrow.height}`);
  assert.equal(image.width, window.width * 2);
  assert.deepEqual(arrow.faults, []);
  const greys = new Set();
  for (let i = 0; i < image.pixels.length; i += 4) {
    const [r, g, b] = image.pixels.subarray(i, i + 3);
    if (r + g + b > 0 && (r !== 255 || g !== 255 || b !== 255)) greys.add(`${r},${g},${b}`);
  }
  assert.deepEqual([...greys], [], 'lit pixels that are not white');
  assert.deepEqual(await tab.problems(server.url), []);
  await tab.close();
});

for (const deviceScaleFactor of [1, 2]) {
  test(`on a 360x640 touch screen at ratio ${deviceScaleFactor} the whole view fits, the ship rises unbroken, and a tap on Quit ends it`, async () => {
    const viewport = { width: 360, height: 640, deviceScaleFactor, isMobile: true, hasTouch: true };
    const tab = await web.open(browser, server.url, { viewport, clockRate: slowed });
    const fit = await tab.evaluate(() => {
      const box = document.querySelector('canvas').getBoundingClientRect();
      return { box: [box.left, box.top, box.right, box.bottom, box.width, box.height],
               scrollWidth: document.documentElement.scrollWidth, innerWidth: window.innerWidth };
    });
    const [left, top, right, bottom, width, height] = fit.box;
    console.log(`${engine}, 360x640 at ratio ${deviceScaleFactor}: canvas ${width}x${height} at ` +
                `${left},${top}`);
    assert.ok(left >= 0 && top >= 0 && right <= 360 && bottom <= 640, `canvas at ${fit.box}`);
    assert.equal(width, height, 'the view is not square');
    assert.ok(fit.scrollWidth <= fit.innerWidth, `scrolls sideways: ${fit.scrollWidth} px wide`);

    let previous = null;
    for (let look = 0; look < 3; look++) {
      await web.pageTime(tab, lookMs);
      const { image } = await web.capture(tab);
      const arrow = web.litRegion(image);
      assert.ok(arrow.count > 0, 'the ship is not there');
      assert.ok(unbroken(image, arrow), `a line broke up in rows ${arrow.top}-${arrow.bottom}`);
      if (previous) assert.ok(arrow.top < previous.top, `not rising: ${previous.top} to ${arrow.top}`);
      previous = arrow;
    }
    await tab.tap('#quit');
    await ended(tab);
    assert.equal(await status(tab), 'hello-glut ended with status 0');
    assert.deepEqual(await tab.problems(server.url), []);
    await tab.close();
  });
}

for (const [name, viewport] of [['a 400x500 window', { width: 400, height: 500 }],
                                ['a 640x360 phone held sideways', { width: 640, height: 360, isMobile: true, hasTouch: true }]]) {
  test(`in ${name} the whole square view, the hint and the quit control are in view at once, without scrolling`, async () => {
    const tab = await web.open(browser, server.url, { viewport });
    const seen = await tab.evaluate(() => ({
      boxes: Object.fromEntries(['canvas', '#status', '#quit'].map((selector) => {
        const box = document.querySelector(selector).getBoundingClientRect();
        return [selector, [box.left, box.top, box.right, box.bottom]];
      })),
      page: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
      view: [window.innerWidth, window.innerHeight],
    }));
    console.log(`${engine}, ${name}: ${JSON.stringify(seen)}`);
    assert.deepEqual(seen.view, [viewport.width, viewport.height]);
    for (const [selector, [left, top, right, bottom]] of Object.entries(seen.boxes)) {
      assert.ok(left >= 0 && top >= 0 && right <= viewport.width && bottom <= viewport.height,
                `${selector} at ${left},${top}-${right},${bottom}`);
    }
    const [left, top, right, bottom] = seen.boxes.canvas;
    assert.equal(right - left, bottom - top, 'the view is not square');
    assert.ok(seen.page[0] <= seen.view[0] && seen.page[1] <= seen.view[1], `the page scrolls: ${seen.page}`);
    await tab.close();
  });
}

for (const [key, name] of [['Enter', 'Enter'], [' ', 'Space']]) {
  test(`Tab reaches the quit control, and ${name} there ends it with status 0, the focus on that word; other keys there do not`, async () => {
    const tab = await web.open(browser, server.url);
    await press(tab, 'Tab');
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'quit');
    const before = await web.work(tab);
    for (const other of ['a', 'Q', 'Escape']) await press(tab, other);
    await web.frames(tab, 3, before);
    assert.equal(await status(tab), 'Press q to quit.', 'a key other than q ended it');
    await press(tab, key);
    await ended(tab);
    assert.equal(await status(tab), 'hello-glut ended with status 0');
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'status');
    assert.deepEqual(await tab.problems(server.url), []);
    await tab.close();
  });
}

// Asked of the engine's own accessibility tree: through CDP in Chromium, WebDriver BiDi in
// Firefox, and WebDriver's computed role and label in WebKit.
test('a screen reader hears a named picture, a named button, and the end as it comes', async () => {
  const tab = await web.open(browser, server.url);
  const picture = 'hello glut: a white arrow rising through a black window';
  assert.ok(await tab.accessible('canvas', ['img', 'image'], picture), 'the canvas is no named picture');
  assert.ok(await tab.accessible('#quit', ['button'], 'Quit (q)'), 'the quit control is no named button');
  assert.ok(await tab.accessible('#status', ['status']), 'the status line is no status');
  assert.equal(await tab.evaluate(() => document.querySelector('#status').getAttribute('aria-live')), 'polite');
  await tab.close();
});
