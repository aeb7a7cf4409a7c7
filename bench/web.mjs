// SPDX-License-Identifier: MIT
// The browser build in headless Chromium, measured in one run: the page's frames against the
// browser's own animation frames, the time from navigation to the first frame with the ship,
// and the bytes the page loads, raw and gzip.
//   node bench/web.mjs [rounds] [seconds of counting per round]   (after a web build)
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import * as web from '../web/tests/browser.mjs';

const rounds = Number(process.argv[2] ?? 5);
const seconds = Number(process.argv[3] ?? 2);
const folder = fileURLToPath(new URL('../build-web', import.meta.url));

// Runs in the page before its scripts: counts the browser's own animation frames, and notes when
// a frame of the program's first leaves lit pixels in the canvas, read back right after drawing.
function watch() {
  const realFrame = window.__work.realFrame; // not the tests' counting wrapper
  const seen = (window.__bench = { browserFrames: 0, shipAt: null });
  const tick = () => {
    seen.browserFrames += 1;
    realFrame(tick);
  };
  realFrame(tick);
  const counted = window.requestAnimationFrame; // the tests' wrapper counts the page's frames
  window.requestAnimationFrame = (callback) =>
    counted((time) => {
      callback(time);
      const gl = window.Module?.ctx;
      if (seen.shipAt !== null || !gl) return;
      const pixels = new Uint8Array(400 * 400 * 4);
      gl.readPixels(0, 0, 400, 400, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      if (pixels.some((value, i) => i % 4 !== 3 && value !== 0)) seen.shipAt = performance.now();
    });
}

const spread = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  return { median, min: sorted[0], max: sorted[sorted.length - 1] };
};
const show = ({ median, min, max }, digits) =>
  `${median.toFixed(digits)} (${min.toFixed(digits)}-${max.toFixed(digits)})`;

const server = await web.serve(folder);
const browser = await web.launch();
const figures = { pageFps: [], browserFps: [], ratio: [], firstShipMs: [] };
let bytes = null;
for (let round = 0; round < rounds; round++) {
  server.served.length = 0;
  const { page } = await web.open(browser, server.url, { more: watch });
  await page.waitForFunction(() => window.__bench.shipAt !== null, { timeout: 10000 });
  await web.sleep(300); // warm-up
  const count = () => page.evaluate(() => [window.__work.frames, window.__bench.browserFrames,
                                           performance.now()]);
  const [pageBefore, browserBefore, before] = await count();
  await web.sleep(seconds * 1000);
  const [pageAfter, browserAfter, after] = await count();
  const elapsed = (after - before) / 1000;
  figures.pageFps.push((pageAfter - pageBefore) / elapsed);
  figures.browserFps.push((browserAfter - browserBefore) / elapsed);
  figures.ratio.push((pageAfter - pageBefore) / (browserAfter - browserBefore));
  figures.firstShipMs.push(await page.evaluate(() => window.__bench.shipAt));
  bytes ??= server.served.map(({ path, file }) => {
    const content = readFileSync(file);
    return { path, raw: content.length, gzip: gzipSync(content, { level: 9 }).length };
  });
  console.log(`round ${round + 1}: page ${figures.pageFps.at(-1).toFixed(1)} frames/s, browser ` +
              `${figures.browserFps.at(-1).toFixed(1)}, first ship ${figures.firstShipMs.at(-1).toFixed(0)} ms`);
  await page.close();
}
await browser.close();
await server.close();

console.log(`\n${rounds} rounds of ${seconds} s, median (min-max)`);
console.log(`page frames per second          ${show(spread(figures.pageFps), 1)}`);
console.log(`browser animation frames/s      ${show(spread(figures.browserFps), 1)}`);
console.log(`page over browser frames        ${show(spread(figures.ratio), 3)}   (the aim: at least 0.98)`);
console.log(`navigation to first ship frame  ${show(spread(figures.firstShipMs), 0)} ms`);
console.log('\nbytes loaded                      raw      gzip');
for (const { path, raw, gzip } of bytes) {
  console.log(`  ${path.padEnd(28)} ${String(raw).padStart(8)}  ${String(gzip).padStart(8)}`);
}
const total = (key) => bytes.reduce((sum, file) => sum + file[key], 0);
console.log(`  ${'all'.padEnd(28)} ${String(total('raw')).padStart(8)}  ${String(total('gzip')).padStart(8)}` +
            `   (the aim: at most 40 KB = 40960 bytes gzip)`);
