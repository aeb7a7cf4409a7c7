// SPDX-License-Identifier: MIT
// The browser build against the limit, in each browser engine, measured in one run: the time
// from navigation to the first frame with lit pixels, the page's frames against the browser's
// own animation frames, and the bytes loaded, for the program's page, for a bare WebGL page
// that only clears and draws one line (bench/web/index.html), and for the bare page that also
// compiles and instances the program's WebAssembly and calls none of it, taking turns, with the
// ratios; and in Chromium, Lighthouse's performance score and the timings it is made of, for
// each page on a desktop and on a phone: timings of this machine, so figures here and never a
// test's verdict; it ends saying whether the page met its aims, and fails where it did not.
//   node bench/web.mjs [rounds] [seconds of counting per round] [--engines=a,b] [NAME=FOLDER ...]
// The engines are chromium, firefox and webkit (default: all three). Each NAME=FOLDER adds
// another build of the page to the turns, such as one linked without a given option, to show
// what that option is worth.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import * as web from '../web/tests/browser.mjs';
import { formFactors, report } from '../web/tests/lighthouse.mjs';

// The words in any order: the counts by their place among the numbers, each optional from the last.
const words = process.argv.slice(2);
const counts = words.filter((word) => /^\d+(\.\d+)?$/.test(word)).map(Number);
const options = words.filter((word) => !/^\d+(\.\d+)?$/.test(word));
const usage = 'usage: node bench/web.mjs [rounds] [seconds] [--engines=a,b] [NAME=FOLDER ...]';
const unknown = options.find((word) => !word.startsWith('--engines=') && !/^[^=-][^=]*=./.test(word));
if (counts.length > 2 || unknown) {
  console.error(`bench/web.mjs: ${unknown ? `no such word: ${unknown}` : 'two counts at most'}\n${usage}`);
  process.exit(2);
}
const [rounds = 5, seconds = 2] = counts;
// The bounds that the page is held to, checked here: the median of the paired ratios of its first
// lit frame to the bare page's, in each engine, and its bytes in gzip, in all.
const aims = { firstLitOverBare: 1.15, gzipBytes: 10240 };
const missed = [];
const chosen = options.find((option) => option.startsWith('--engines='));
const engines = chosen ? chosen.slice('--engines='.length).split(',') : web.engines;
const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const builds = [
  { name: 'hello-glut', folder: here('../build-web/site') },
  { name: 'bare WebGL', folder: here('web') },
  { name: 'bare + WebAssembly', folder: mkdtempSync(join(tmpdir(), 'bench-web-')) },
  ...options.filter((option) => !option.startsWith('--')).map((pair) => {
    const [name, folder] = pair.split('=');
    return { name, folder };
  }),
];

// What WebAssembly alone costs: the bare page, its script first compiling and instancing the
// program's own WebAssembly, taken from the program's page, with imports that do nothing. What
// the program's page takes beyond it goes to the runtime, the program and the page.
{
  process.on('exit', () => rmSync(builds[2].folder, { recursive: true }));
  const page = readFileSync(join(builds[0].folder, 'index.html'), 'utf8');
  const [, base64] = page.match(/data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/) ?? [];
  if (!base64) throw new Error(`bench/web.mjs: no WebAssembly in ${builds[0].folder}/index.html`);
  const imports = {};
  for (const { module, name } of WebAssembly.Module.imports(new WebAssembly.Module(Buffer.from(base64, 'base64')))) {
    (imports[module] ??= {})[name] = 0;
  }
  const start = `
    const text = atob('${base64}'), bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    const imports = ${JSON.stringify(imports)};
    for (const module of Object.values(imports)) for (const name in module) module[name] = () => {};
    new WebAssembly.Instance(new WebAssembly.Module(bytes), imports);`;
  const bare = readFileSync(join(builds[1].folder, 'index.html'), 'utf8');
  writeFileSync(join(builds[2].folder, 'index.html'), bare.replace('<script>', `<script>${start}`));
}

// Runs in the page before its scripts: counts the browser's own animation frames, and notes when
// a frame first leaves lit pixels in the canvas, read back right after it was drawn.
function watch() {
  const realFrame = window.__work.realFrame; // not the tests' counting wrapper
  const seen = (window.__bench = { browserFrames: 0, litAt: null });
  const tick = () => {
    seen.browserFrames += 1;
    realFrame(tick);
  };
  realFrame(tick);
  let gl = null; // the WebGL context of the page's canvas, whoever makes it
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const context = getContext.apply(this, args);
    if (this.id === 'canvas' && context) gl ??= context;
    return context;
  };
  const counted = window.requestAnimationFrame; // the tests' wrapper counts the page's frames
  window.requestAnimationFrame = (callback) =>
    counted((time) => {
      callback(time);
      if (seen.litAt !== null || !gl) return;
      const { drawingBufferWidth: width, drawingBufferHeight: height } = gl;
      const pixels = new Uint8Array(width * height * 4);
      gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      if (pixels.some((value, i) => i % 4 !== 3 && value !== 0)) seen.litAt = performance.now();
    });
}

async function measure(browser, page) {
  page.server.served.length = 0;
  const tab = await web.open(browser, page.server.url, { more: watch, server: page.server });
  await tab.waitFor(() => window.__bench.litAt !== null);
  await sleep(300); // past the start
  const count = () => tab.evaluate(() => [window.__work.frames, window.__bench.browserFrames]);
  const [pageBefore, browserBefore] = await count();
  await sleep(seconds * 1000);
  const [pageAfter, browserAfter] = await count();
  const run = {
    firstLitMs: await tab.evaluate(() => window.__bench.litAt),
    frameRatio: (pageAfter - pageBefore) / (browserAfter - browserBefore),
  };
  page.bytes ??= page.server.served.map(({ path, file }) => {
    const content = readFileSync(file);
    return { path, raw: content.length, gzip: gzipSync(content, { level: 9 }).length };
  });
  await tab.close();
  return run;
}

// Its own: simple-statistics has neither this linear quantile nor the sign test's interval.
const spread = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (fraction) => { // linearly between the two nearest
    const position = fraction * (sorted.length - 1);
    const below = Math.floor(position);
    return sorted[below] + (sorted[Math.min(below + 1, sorted.length - 1)] - sorted[below]) * (position - below);
  };
  // Where the median of what the values were drawn from lies, with 95% confidence, whatever their
  // distribution: between the order statistics n/2 -+ 0.98 sqrt(n) (the sign test's interval).
  const n = sorted.length;
  const reach = 0.98 * Math.sqrt(n);
  const interval = [sorted[Math.max(0, Math.floor(n / 2 - reach) - 1)],
                    sorted[Math.min(n - 1, Math.ceil(n / 2 + 1 + reach) - 1)]];
  return { median: at(0.5), quartiles: [at(0.25), at(0.75)], interval, min: sorted[0], max: sorted[n - 1] };
};
const show = ({ median, min, max }, digits) =>
  `${median.toFixed(digits)} (${min.toFixed(digits)}-${max.toFixed(digits)})`;
const total = (page, key) => page.bytes.reduce((sum, file) => sum + file[key], 0);

for (const engine of engines) {
  const pages = builds.map((build) => ({ ...build }));
  const [program, bare] = pages;
  for (const page of pages) page.server = await web.serve(page.folder);
  const browser = await web.launch(engine, program.server);
  console.log(`\n${engine}: ${await browser.version()}`);
  for (const page of pages) {
    page.runs = [];
    await measure(browser, page); // a first load of each, uncounted: the browser starts cold
  }
  for (let round = 0; round < rounds; round++) {
    const order = pages.map((_, i) => pages[(i + round) % pages.length]); // each goes first in turn
    for (const page of order) page.runs.push(await measure(browser, page));
    console.log(`round ${round + 1}: ` + pages.map((page) =>
      `${page.name} ${page.runs.at(-1).firstLitMs.toFixed(0)} ms`).join(', '));
  }
  const lighthouse = [];
  if (engine === 'chromium') {
    for (const formFactor of formFactors) {
      for (const page of pages) lighthouse.push({ formFactor, page, lhr: await report(browser, page.server.url, formFactor) });
    }
  }
  await browser.close();
  for (const page of pages) await page.server.close();

  console.log(`\n${engine}, ${rounds} rounds, median (min-max); first lit frame: from navigation to ` +
              'the first frame with lit pixels');
  const cell = (text) => text.padEnd(24);
  console.log(cell('') + pages.map((page) => cell(page.name)).join('') + 'over bare');
  const firstLit = (page) => spread(page.runs.map((run) => run.firstLitMs));
  console.log(cell('first lit frame ms') + pages.map((page) => cell(show(firstLit(page), 0))).join('') +
              pages.filter((page) => page !== bare).map((page) =>
                `${page.name}: ${(firstLit(page).median / firstLit(bare).median).toFixed(2)}`).join(' '));
  console.log(cell('frames over browser') + pages.map((page) =>
    cell(show(spread(page.runs.map((run) => run.frameRatio)), 3))).join(''));
  console.log(cell('bytes, raw') + pages.map((page) => cell(String(total(page, 'raw')))).join(''));
  console.log(cell('bytes, gzip') + pages.map((page) => cell(String(total(page, 'gzip')))).join(''));
  for (const page of pages.filter((page) => page !== bare)) {
    const ratio = spread(page.runs.map((run, i) => run.firstLitMs / bare.runs[i].firstLitMs));
    const [low, high] = ratio.interval;
    console.log(`first lit frame of ${page.name} over the bare page, paired by round: median ` +
                `${ratio.median.toFixed(2)} (95% confidence ${low.toFixed(2)}-${high.toFixed(2)}), middle half ` +
                `${ratio.quartiles.map((q) => q.toFixed(2)).join('-')}, all ${ratio.min.toFixed(2)}-${ratio.max.toFixed(2)}`);
    if (page === program && ratio.median > aims.firstLitOverBare) {
      missed.push(`${engine}: first lit frame ${ratio.median.toFixed(2)}x the bare page's`);
    }
  }
  if (total(program, 'gzip') > aims.gzipBytes) missed.push(`${engine}: ${total(program, 'gzip')} bytes in gzip`);
  const timings = ['first-contentful-paint', 'largest-contentful-paint', 'speed-index', 'interactive',
                   'total-blocking-time', 'max-potential-fid', 'cumulative-layout-shift'];
  for (const { formFactor, page, lhr } of lighthouse) {
    // A page without text or an image, as the bare one, has no largest contentful paint, so no score.
    const { score } = lhr.categories.performance;
    const shown = timings.map((id) => `${id} ${lhr.audits[id].displayValue ?? 'none'}`).join(', ');
    console.log(`Lighthouse ${lhr.lighthouseVersion}, ${formFactor}, ${page.name}: performance ` +
                `${score === null ? 'none' : Math.round(score * 100)}; ${shown}`);
  }
  if (engine === engines.at(-1)) {
    console.log(`\nthe aims: the first lit frame at most ${aims.firstLitOverBare}x the bare page's, the median ` +
                'paired by round, in each engine; every one of the browser\'s frames drawn (1.000); at most ' +
                `10 KB = ${aims.gzipBytes} bytes gzip in all`);
    console.log('bytes loaded by hello-glut         raw      gzip');
    for (const { path, raw, gzip } of program.bytes) {
      console.log(`  ${path.padEnd(28)} ${String(raw).padStart(8)}  ${String(gzip).padStart(8)}`);
    }
  }
}
console.log(missed.length === 0 ? '\nwithin the aims' : `\nshort of the aims: ${missed.join('; ')}`);
if (missed.length > 0) process.exitCode = 1;
