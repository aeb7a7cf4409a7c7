// SPDX-License-Identifier: MIT
// The page on other screens than a desktop monitor's: high-density ones, a phone's, and without
// a keyboard or a mouse; the focus as the keyboard moves it; and what a screen reader is told,
// in each state of the program.
//   node screens.test.mjs SITE_DIR [ENGINE]
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './browser.mjs';
import { arrowPx, flownOutSeconds, noseAtTopSeconds, pixelsPerSecond, window } from './expected.mjs';
import { browser, engine, server } from './fixture.mjs';

const status = (tab) => tab.evaluate(() => document.querySelector('#status').textContent);
const ended = (tab) => web.untilSaid(tab, web.says.ended);
const press = async (tab, ...keys) => {
  for (const key of keys) await tab.keyDown(key);
  for (const key of keys.reverse()) await tab.keyUp(key);
};

// Where a test looks at the ship, not at its speed, the page's clock is held and moved on between
// looks: the ship is in view however long this machine takes to look. Between two looks, of the
// page's clock: the time it takes to rise 10 px.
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

const doubled = `${Math.round(arrowPx.width) * 2}x${Math.round(arrowPx.length) * 2}`; // each pixel a block
test(`at device pixel ratio 2 the arrow is drawn in sharp white blocks, ${doubled} device pixels, centred and upright`, async () => {
  const tab = await web.open(browser, server.url,
                             { viewport: { ...web.desktop, deviceScaleFactor: 2 }, heldClock: true });
  await web.setClock(tab, 0);
  const { image } = await web.capture(tab);
  const arrow = web.arrowIn(image, 2);
  console.log(`${engine}, ratio 2: canvas ${image.width}x${image.height} device px, arrow ` +
              `${arrow.width}x${arrow.height}`);
  assert.deepEqual([image.width, image.height], [window.width * 2, window.height * 2]);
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
    const tab = await web.open(browser, server.url, { viewport, heldClock: true });
    const fit = await tab.evaluate(() => {
      const box = document.querySelector('canvas').getBoundingClientRect();
      return { box: [box.left, box.top, box.right, box.bottom, box.width, box.height],
               scrollWidth: document.documentElement.scrollWidth, innerWidth: window.innerWidth };
    });
    const [left, top, right, bottom, width, height] = fit.box;
    console.log(`${engine}, 360x640 at ratio ${deviceScaleFactor}: canvas ${width}x${height} at ` +
                `${left},${top}`);
    assert.ok(left >= 0 && top >= 0 && right <= 360 && bottom <= 640, `canvas at ${fit.box}`);
    assert.ok(web.ofWindowShape(fit.box), `the view, ${width}x${height}, is not of the window's shape`);
    assert.ok(fit.scrollWidth <= fit.innerWidth, `scrolls sideways: ${fit.scrollWidth} px wide`);

    let previous = null;
    for (let look = 0; look < 3; look++) {
      await web.setClock(tab, look * lookMs);
      const { image } = await web.capture(tab);
      const arrow = web.litRegion(image);
      assert.ok(arrow.count > 0, 'the ship is not there');
      assert.ok(unbroken(image, arrow), `a line broke up in rows ${arrow.top}-${arrow.bottom}`);
      if (previous) assert.ok(arrow.top < previous.top, `not rising: ${previous.top} to ${arrow.top}`);
      previous = arrow;
    }
    await tab.tap('#quit');
    await ended(tab);
    assert.deepEqual(await tab.problems(server.url), []);
    await tab.close();
  });
}

for (const [name, viewport] of [['a 400x500 window', { width: 400, height: 500 }],
                                ['a 320x480 phone', { width: 320, height: 480, isMobile: true, hasTouch: true }],
                                ['a 640x360 phone held sideways', { width: 640, height: 360, isMobile: true, hasTouch: true }]]) {
  test(`in ${name} the whole view, of the window's shape, the hint and the quit control are in view at once, without scrolling`, async () => {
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
    assert.ok(web.ofWindowShape(seen.boxes.canvas), `the view, ${seen.boxes.canvas}, is not of the window's shape`);
    assert.ok(seen.page[0] <= seen.view[0] && seen.page[1] <= seen.view[1], `the page scrolls: ${seen.page}`);
    await tab.close();
  });
}

for (const [key, name] of [['Enter', 'Enter'], [' ', 'Space']]) {
  test(`Tab reaches the quit control, and ${name} there ends it with status 0, the focus on that word; other keys there do not`, async () => {
    const tab = await web.open(browser, server.url);
    await web.frames(tab, 2); // the window has taken the focus, with its second frame
    await press(tab, 'Tab');
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'quit');
    const before = await web.work(tab);
    for (const other of ['a', 'Q', 'Escape']) await press(tab, other);
    await web.frames(tab, 3, before);
    assert.equal(await status(tab), 'Press q to quit.', 'a key other than q ended it');
    await press(tab, key);
    await ended(tab);
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'status');
    assert.deepEqual(await tab.problems(server.url), []);
    await tab.close();
  });
}

// Around an element, as far as its focus ring may reach: where the page's ring is drawn, 3 px
// wide and 2 px off the element, with a pixel to spare.
const ringBand = 6;

// Whether a ring is seen around the element of `picture` (with ringBand around it) that
// `unfocused` did not show: on each of its four sides, most of the band's pixels changed, and
// clearly. Which colour it is, is the page's.
function ringSeen(unfocused, picture, ratio) {
  const band = ringBand * ratio;
  const { width, height } = picture;
  const sides = { top: [0, 0], bottom: [0, 0], left: [0, 0], right: [0, 0] };
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const side = y < band ? 'top' : y >= height - band ? 'bottom' : x < band ? 'left' : x >= width - band ? 'right' : null;
      if (!side) continue;
      const i = (y * width + x) * 4;
      const change = [0, 1, 2].reduce((sum, k) => sum + Math.abs(picture.pixels[i + k] - unfocused.pixels[i + k]), 0);
      sides[side][0] += change > 100 ? 1 : 0;
      sides[side][1] += 1;
    }
  }
  const seen = Object.fromEntries(Object.entries(sides).map(([side, [changed, all]]) => [side, changed / all]));
  return { seen, all: Object.values(seen).every((share) => share >= 0.3) };
}

test('the focus is seen: a ring around the view, and around Quit, as the keyboard moves it there and back', async () => {
  const tab = await web.open(browser, server.url);
  await web.frames(tab, 2); // the window has taken the focus, with its second frame
  const { ratio } = await tab.box('canvas');
  const around = async (selector) => (await web.capture(tab, { selector, margin: ringBand })).image;
  const move = async (...keys) => {
    await press(tab, ...keys);
    await web.browserFrames(tab, 2); // drawn, focus and all, before it is taken
  };
  await move('Tab');
  assert.equal(await tab.evaluate(() => document.activeElement.id), 'quit');
  const quitFocused = await around('#quit');
  const canvasUnfocused = await around('canvas');
  await move('Shift', 'Tab');
  assert.equal(await tab.evaluate(() => document.activeElement.id), 'canvas');
  const canvasFocused = await around('canvas');
  const quitUnfocused = await around('#quit');
  for (const [name, unfocused, focused] of [['the view', canvasUnfocused, canvasFocused],
                                            ['Quit', quitUnfocused, quitFocused]]) {
    const ring = ringSeen(unfocused, focused, ratio);
    console.log(`${engine}: around ${name}, focused, the share of each side's band that changed: ${JSON.stringify(ring.seen)}`);
    assert.ok(ring.all, `no ring is seen around ${name}: ${JSON.stringify(ring.seen)}`);
  }
  await tab.close();
});

// Asked of the engine's own accessibility tree: through CDP in Chromium, WebDriver BiDi in
// Firefox, and WebDriver's computed role and label in WebKit. On the page's clock, held and moved
// on: the arrow rising, the view empty once it has flown out and drawing on, and the end, each
// said once, as it comes.
test('a screen reader hears a named picture, a named button and a status, and each state once, as it comes: the arrow, the empty view once it has flown out, the end', async () => {
  const tab = await web.open(browser, server.url, { heldClock: true });
  const lit = async () => web.litRegion((await web.capture(tab)).image).count;
  const heard = async (said) => {
    assert.deepEqual(await web.saying(tab), said);
    assert.ok(await tab.accessible('canvas', ['img', 'image'], said.name), `the canvas is not named "${said.name}"`);
  };
  await web.setClock(tab, 0);
  await heard(web.says.running);
  assert.ok(await tab.accessible('#quit', ['button'], 'Quit (q)'), 'the quit control is no named button');
  assert.ok(await tab.accessible('#status', ['status']), 'the status line is no status');
  assert.equal(await tab.evaluate(() => document.querySelector('#status').getAttribute('aria-live')), 'polite');

  // What changes in the status line and the canvas's name from here on.
  await tab.evaluate(() => {
    window.__changes = [];
    const note = (changes) => window.__changes.push(...changes.map((change) => change.type));
    const watch = new MutationObserver(note);
    watch.observe(document.querySelector('#status'), { childList: true, characterData: true, subtree: true });
    watch.observe(document.querySelector('canvas'), { attributes: true, attributeFilter: ['aria-label'] });
  });
  const changes = () => tab.evaluate(() => window.__changes.length);
  const rising = (noseAtTopSeconds * 1000) / 4;
  for (let ms = rising; ms < noseAtTopSeconds * 1000; ms += rising) await web.setClock(tab, ms);
  assert.ok(await lit() > 0, 'the arrow is not there');
  await web.setClock(tab, flownOutSeconds * 1000 - 100); // its tail still in view
  assert.ok(await lit() > 0, 'the arrow has gone before its tail passed the top');
  assert.equal(await changes(), 0, 'the page said the same again as the arrow rose');
  await heard(web.says.running);

  await web.setClock(tab, flownOutSeconds * 1000 + 100);
  await heard(web.says.flownOut);
  assert.equal(await lit(), 0, 'the view is not empty');
  const said = await changes();
  assert.ok(said >= 1 && said <= 2, `${said} changes as the arrow flew out`); // the words and the name
  await web.setClock(tab, flownOutSeconds * 1000 + 1000);
  await web.frames(tab, 10, await web.work(tab)); // drawing on
  assert.equal(await changes(), said, 'the page said the same again in the empty view');
  assert.equal(await tab.evaluate(() => document.querySelector('#quit').disabled), false, 'Quit is gone');

  await press(tab, 'q');
  await ended(tab);
  await heard(web.says.ended);
  assert.equal(await lit(), 0, 'something is drawn after the end');
  assert.deepEqual(await tab.problems(server.url), []);
  await tab.close();
});
