// SPDX-License-Identifier: MIT
// Serves the browser build on 127.0.0.1, opens it in a browser engine and looks at it as a person
// would: pictures of the canvas, keys typed at the page, and everything the page says, throws
// and loads. The engines themselves are in engines.mjs.
import { createServer, request } from 'node:http';
import { setTimeout as sleep } from 'node:timers/promises';
import { PNG } from 'pngjs';
import { linearRegression } from 'simple-statistics';
import { serve as serveFolder } from '../serve.mjs';
import * as drivers from './engines.mjs';
import { arrowPx, centreX, pixelsPerSecond, title, window } from './expected.mjs';

export { engines } from './engines.mjs';

// The folder served as web/serve.mjs serves it, each request kept in `served`.
export const serve = (folder) => serveFolder(folder, { record: true });

// A browser of the engine, for pages from `server`.
export function launch(engine, server, options = {}) {
  return drivers.launch(engine, { ...options, server });
}

// A desktop browser's viewport, with room around the window at its own size: 800x600 for 400x400.
export const desktop = { width: window.width + 400, height: window.height + 200 };

// Opens the page. `clockRate` slows its clock (and so the ship, for a test that looks at it
// longer than its flight); `heldClock` holds that clock at 0 until setClock moves it; `more` is
// a function, or a script's source, run in the page before its own scripts, for a caller's own
// counting; `viewport` is a screen to emulate, as puppeteer's setViewport takes it (a desktop's
// by default); `server` is the page's, where it is not the browser's.
export function open(browser, url,
                     { clockRate = 1, heldClock = false, more = null, viewport = desktop, server } = {}) {
  return browser.open(url, { probe: { clockRate, heldClock }, more, viewport, server });
}

export const work = (tab) => tab.work();

// `server` behind a slow link: its answers as they are, their headers (the policy among them) at
// once, their bodies at `bytesPerSecond`, a tenth of a second's worth at a time.
export async function slowLink(server, bytesPerSecond) {
  const step = Math.ceil(bytesPerSecond / 10);
  const link = createServer((asked, answer) => {
    request(new URL(asked.url, server.url), { method: asked.method, headers: asked.headers }, async (reply) => {
      answer.writeHead(reply.statusCode, reply.headers);
      for await (const chunk of reply) {
        for (let at = 0; at < chunk.length && !answer.destroyed; at += step) {
          answer.write(chunk.subarray(at, at + step));
          await sleep(100);
        }
      }
      answer.end();
    }).end();
  });
  await new Promise((ready) => link.listen(0, '127.0.0.1', ready));
  return {
    url: `http://127.0.0.1:${link.address().port}/`,
    close: () => new Promise((closed) => {
      link.close(closed);
      link.closeAllConnections();
    }),
  };
}

// What the page says in its status line, and names its canvas, after the window's title, while
// the program runs, once the arrow has flown out, and after it ended.
export const says = {
  running: { status: 'Press q to quit.', name: `${title}: a white arrow rising through a black window` },
  flownOut: { status: 'The arrow has flown out of view. Press q to quit.',
              name: `${title}: an empty black window, the arrow flown out of its top` },
  ended: { status: 'hello-glut ended with status 0. Reload the page to start it again.',
           name: `${title}: nothing drawn, as the program ended. Reload the page to start it again.` },
};

// Whether a box of the page, [left, top, right, bottom], is of the window's shape, to a pixel.
export const ofWindowShape = ([left, top, right, bottom]) =>
  Math.abs((right - left) - (bottom - top) * (window.width / window.height)) <= 1;

// What the page says now, as `says` has it.
export const saying = (tab) => tab.evaluate(() => ({
  status: document.querySelector('#status').textContent,
  name: document.querySelector('canvas').getAttribute('aria-label'),
}));

// Which of the elements are not shown, or not wholly in the page's viewport.
export const outOfView = (tab, selectors) => tab.evaluate((css) => css.filter((selector) => {
  const box = document.querySelector(selector)?.getBoundingClientRect();
  return !box || box.width === 0 || box.left < 0 || box.top < 0 || box.right > innerWidth || box.bottom > innerHeight;
}), selectors);

// Waits until the page's status line says what `said` does.
export async function untilSaid(tab, said) {
  try {
    await tab.waitFor((words) => document.querySelector('#status').textContent === words, said.status);
  } catch (error) {
    // What the page said in its place, and on its console, tells a slow page from a stuck one.
    const [status, console] = await tab.evaluate(() => [document.querySelector('#status').textContent,
                                                        window.__work?.said ?? []]).catch(() => ['?', []]);
    throw new Error(`${error.message}; the page says "${status}", and on its console: ${console.join('; ') || 'nothing'}`);
  }
}

// Waits until the page has drawn `count` frames more than it had at `since` (a work() of it).
export const frames = (tab, count, since = { frames: 0 }) =>
  tab.waitFor(([n, from]) => window.__work.frames >= from + n, [count, since.frames]);

// Sets a held clock (see open) to `ms`, and waits until a frame has been drawn at that time. The
// frames are counted as the clock moves: one begun between a count and the move drew the old time.
export async function setClock(tab, ms) {
  const since = await tab.evaluate((to) => {
    window.__work.now = to;
    return { frames: window.__work.frames };
  }, ms);
  await frames(tab, 2, since);
}

// Waits for `count` of the browser's own animation frames, whatever the page does: the time in
// which anything the page still had to run would have run.
export async function browserFrames(tab, count) {
  await tab.evaluate((n) => {
    const work = window.__work;
    work.ticks = 0;
    const tick = () => ++work.ticks < n && work.realFrame(tick);
    work.realFrame(tick);
  }, count);
  await tab.waitFor((n) => window.__work.ticks >= n, count);
}

// The canvas as it is on screen; or another element, with `margin` CSS pixels around it.
export async function capture(tab, { selector = 'canvas', margin = 0 } = {}) {
  const box = await tab.box(selector, margin);
  const { png, crop } = await tab.shoot(box);
  let picture = PNG.sync.read(png);
  if (crop) {
    const { x, y, width, height } = crop;
    const cut = new PNG({ width, height });
    PNG.bitblt(picture, cut, x, y, width, height, 0, 0);
    picture = cut;
  }
  return { image: { width: picture.width, height: picture.height, pixels: picture.data } };
}

// Where the lit (non-black) pixels are.
export function litRegion({ width, height, pixels }) {
  const region = { count: 0, left: width, top: height, right: -1, bottom: -1 };
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] === 0) continue;
      region.count++;
      region.left = Math.min(region.left, x);
      region.right = Math.max(region.right, x);
      region.top = Math.min(region.top, y);
      region.bottom = y;
    }
  }
  region.width = region.right - region.left + 1;
  region.height = region.bottom - region.top + 1;
  region.centreX = (region.left + region.right + 1) / 2;
  return region;
}

// The arrow in a capture taken at `ratio` device pixels to each of the page's: where it is lit,
// its tallest lit column (its spine, where it stands upright), and `faults`, what is wrong with
// its shape: none where it is of its size, centred on the window and upright. In the page's
// pixels, within 1.5 of the expected: each end of a line lights the pixel it falls in, or not.
export function arrowIn(image, ratio = 1) {
  const arrow = litRegion(image);
  arrow.tallestColumn = 0;
  for (let x = arrow.left; x <= arrow.right; x++) {
    let lit = 0;
    for (let y = arrow.top; y <= arrow.bottom; y++) {
      const i = (y * image.width + x) * 4;
      if (image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2] > 0) lit++;
    }
    arrow.tallestColumn = Math.max(arrow.tallestColumn, lit);
  }
  const near = (seen, expected, within) => Math.abs(seen / ratio - expected) <= within;
  const px = (size) => (size * ratio).toFixed(1);
  arrow.faults = [];
  if (arrow.count === 0) {
    arrow.faults.push('no arrow');
  } else {
    if (!near(arrow.width, arrowPx.width, 1.5) || !near(arrow.height, arrowPx.length, 1.5)) {
      arrow.faults.push(`${arrow.width}x${arrow.height} px, not ${px(arrowPx.width)}x${px(arrowPx.length)}`);
    }
    if (!near(arrow.centreX, centreX, 1)) arrow.faults.push(`centred at x = ${arrow.centreX}, not ${px(centreX)}`);
    if (arrow.tallestColumn / ratio < arrowPx.length - 1.5) {
      arrow.faults.push(`turned: its tallest column ${arrow.tallestColumn} px, where its spine is ${px(arrowPx.length)}`);
    }
  }
  return arrow;
}

// How many pixels are white, and of each colour that is neither white nor black ('r,g,b').
export function colours({ width, height, pixels }) {
  const counts = { white: 0, others: {} };
  for (let i = 0; i < width * height * 4; i += 4) {
    const [r, g, b] = pixels.subarray(i, i + 3);
    if (r === 255 && g === 255 && b === 255) counts.white++;
    else if (r + g + b > 0) counts.others[`${r},${g},${b}`] = (counts.others[`${r},${g},${b}`] ?? 0) + 1;
  }
  return counts;
}

// Captures the canvas until the ship has gone, each capture timed on the page's own clock by the
// frames begun around it: from the one before the last begun ahead of it (a frame may reach the
// screen a frame late) to the last begun by its end, however long it took. The flight is at the
// expected speed where one line of that slope meets the nose in every capture within a pixel, and
// is above the top where a capture shows nothing; a slowed clock (open's clockRate) narrows the
// spans. Each capture's arrow is arrowIn's; `pixelsPerSecond` is a fit, to read. Gives up when the picture is unchanged for `patienceSeconds`.
export async function watchFlight(page, patienceSeconds = 20) {
  const captures = [];
  const seen = () => captures.some(({ arrow }) => arrow.count > 0);
  let last = null;
  for (let deadline = performance.now() + patienceSeconds * 1000; performance.now() < deadline;) {
    const { frames: before } = await work(page);
    const { image } = await capture(page);
    const { frames: after } = await work(page);
    const arrow = arrowIn(image);
    if (arrow.count > 0 || seen()) captures.push({ before, after, arrow });
    if (arrow.count === 0 && seen()) break;
    await sleep(200); // on a slowed clock, more captures add processor time, not proof
    if (arrow.top !== last) [last, deadline] = [arrow.top, performance.now() + patienceSeconds * 1000];
  }
  const times = await page.evaluate(() => window.__work.times);
  const spans = captures.map(({ before, after, arrow }) => ({
    from: times[Math.max(before - 2, 0)] / 1000, to: times[after - 1] / 1000, arrow,
  }));
  // The nose's row is c - speed * t: each capture bounds c. The arrow lights `rows` rows or more.
  const speed = pixelsPerSecond;
  const rows = Math.floor(arrowPx.length);
  const bounds = { low: -Infinity, high: Infinity };
  const bound = (low, high) => {
    bounds.low = Math.max(bounds.low, low);
    bounds.high = Math.min(bounds.high, high);
  };
  for (const { from, to, arrow } of spans) {
    if (arrow.count === 0) bound(-Infinity, speed * to - (rows - 1)); // all its rows above the top
    else if (arrow.top === 0) bound(speed * from - rows, speed * to + 1); // the nose above the top
    else bound(arrow.top - 1 + speed * from, arrow.top + 1 + speed * to);
  }
  const sightings = spans.filter(({ arrow }) => arrow.count > 0 && arrow.top > 0);
  const { m: slope } = linearRegression(sightings.map(({ from, to, arrow }) => [(from + to) / 2, arrow.top]));
  const seconds = sightings.length > 0 ? sightings.at(-1).from - sightings[0].to : 0;
  return { sightings, spans, bounds, fits: bounds.low <= bounds.high, pixelsPerSecond: -slope, seconds };
}
