// SPDX-License-Identifier: MIT
// Serves the browser build on 127.0.0.1, opens it in a browser engine and looks at it as a person
// would: pictures of the canvas, keys typed at the page, and everything the page says, throws
// and loads. The engines themselves are in engines.mjs.
import { inflateSync } from 'node:zlib';
import * as drivers from './engines.mjs';
import { pixelsPerSecond } from './expected.mjs';

export { serve } from '../serve.mjs';
export { engines } from './engines.mjs';

// A browser of the engine, for pages from `server`.
export function launch(engine, server, options = {}) {
  return drivers.launch(engine, { ...options, server });
}

// Opens the page. `clockRate` slows its clock (and so the ship, for a test that looks at it
// longer than its flight); `heldClock` holds that clock at 0 until setClock moves it; `more` is
// a function, or a script's source, run in the page before its own scripts, for a caller's own
// counting; `viewport` is a screen to emulate, as puppeteer's setViewport takes it; `server` is
// the page's, where it is not the browser's.
export function open(browser, url,
                     { clockRate = 1, heldClock = false, more = null, viewport = null, server } = {}) {
  return browser.open(url, { probe: { clockRate, heldClock }, more, viewport, server });
}

export const work = (tab) => tab.work();

// Waits until the page has drawn `count` frames more than it had at `since` (a work() of it).
export const frames = (tab, count, since = { frames: 0 }) =>
  tab.waitFor(([n, from]) => window.__work.frames >= from + n, [count, since.frames]);

// Waits until the page's clock has gone `ms` on from now, and a frame has been drawn after.
export async function pageTime(tab, ms) {
  const since = await tab.evaluate(() => performance.now());
  await tab.waitFor(([from, n]) => performance.now() >= from + n, [since, ms]);
  await frames(tab, 2, await work(tab));
}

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

// The canvas as it is on screen.
export async function capture(tab) {
  const box = await tab.canvasBox();
  const { png, crop } = await tab.shoot(box);
  const image = decodePng(png);
  return { image: crop ? cut(image, crop) : image };
}

function cut(image, { x, y, width, height }) {
  const pixels = new Uint8Array(width * height * 4);
  for (let row = 0; row < height; row++) {
    const from = ((y + row) * image.width + x) * 4;
    pixels.set(image.pixels.subarray(from, from + width * 4), row * width * 4);
  }
  return { width, height, pixels };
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

// Least-squares line through the points: { slope, intercept }.
export function fitLine(points) {
  const n = points.length;
  const mx = points.reduce((s, p) => s + p.x, 0) / n;
  const my = points.reduce((s, p) => s + p.y, 0) / n;
  const sxy = points.reduce((s, p) => s + (p.x - mx) * (p.y - my), 0);
  const sxx = points.reduce((s, p) => s + (p.x - mx) ** 2, 0);
  const slope = sxy / sxx;
  return { slope, intercept: my - slope * mx };
}

// Decodes the 8-bit RGB or RGBA, non-interlaced PNGs that the browsers write, into RGBA.
export function decodePng(png) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('latin1', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unsupported PNG');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`unsupported PNG colour type ${body[9]}`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  const pixels = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    for (let k = 0; k < 3; k++) pixels[i * 4 + k] = rows[i * channels + k];
    pixels[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, pixels };
}

export { pixelsPerUnit, pixelsPerSecond } from './expected.mjs';

// Captures the canvas until the ship has gone, each capture timed on the page's own clock by the
// frames begun around it: from the one before the last begun ahead of it (a frame may reach the
// screen a frame late) to the last begun by its end, however long it took. The flight is at 66.7
// px/s where one line of that slope meets the nose in every capture within a pixel, and is above
// the top where a capture shows nothing; a slowed clock (open's clockRate) narrows the spans.
// `pixelsPerSecond` is a fit, to read. Gives up when the picture is unchanged for `patienceSeconds`.
export async function watchFlight(page, patienceSeconds = 20) {
  const captures = [];
  const seen = () => captures.some(({ arrow }) => arrow.count > 0);
  let last = null;
  for (let deadline = performance.now() + patienceSeconds * 1000; performance.now() < deadline;) {
    const { frames: before } = await work(page);
    const { image } = await capture(page);
    const { frames: after } = await work(page);
    const arrow = litRegion(image);
    if (arrow.count > 0 || seen()) captures.push({ before, after, arrow });
    if (arrow.count === 0 && seen()) break;
    await sleep(200); // on a slowed clock, more captures add processor time, not proof
    if (arrow.top !== last) [last, deadline] = [arrow.top, performance.now() + patienceSeconds * 1000];
  }
  const times = await page.evaluate(() => window.__work.times);
  const spans = captures.map(({ before, after, arrow }) => ({
    from: times[Math.max(before - 2, 0)] / 1000, to: times[after - 1] / 1000, arrow,
  }));
  // The nose's row is c - speed * t: each capture bounds c.
  const speed = pixelsPerSecond;
  const bounds = { low: -Infinity, high: Infinity };
  const bound = (low, high) => {
    bounds.low = Math.max(bounds.low, low);
    bounds.high = Math.min(bounds.high, high);
  };
  for (const { from, to, arrow } of spans) {
    if (arrow.count === 0) bound(-Infinity, speed * to - 12); // all 13 rows above the top
    else if (arrow.top === 0) bound(speed * from - 13, speed * to + 1); // the nose above the top
    else bound(arrow.top - 1 + speed * from, arrow.top + 1 + speed * to);
  }
  const sightings = spans.filter(({ arrow }) => arrow.count > 0 && arrow.top > 0);
  const { slope } = fitLine(sightings.map(({ from, to, arrow }) => ({ x: (from + to) / 2, y: arrow.top })));
  const seconds = sightings.length > 0 ? sightings.at(-1).from - sightings[0].to : 0;
  return { sightings, spans, bounds, fits: bounds.low <= bounds.high, pixelsPerSecond: -slope, seconds };
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
