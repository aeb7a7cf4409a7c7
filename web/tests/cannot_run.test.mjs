// SPDX-License-Identifier: MIT
// The page where the program cannot run: with scripts off, under a policy that blocks its script
// (a policy of its own from another build, too) or its WebAssembly, without WebAssembly, with
// WebGL turned off and where WebGL cannot be had. Each time it says why, in words that are true
// of that browser, in the line under the view and in the canvas's name, shows a blank canvas,
// runs no frame, offers no Quit and nothing to focus, by Tab or a click, but its reason; and
// under a policy that blocks only its style, it runs, and says so. What it says is there once it
// has loaded: its one script has run by then, or never will. It is in view on a small phone,
// upright and held sideways, and so is Quit where it is offered. On a slow link it says no reason
// before that reason is true: none where it runs, and a blocked script's only once it is read.
//   node cannot_run.test.mjs SITE_DIR [ENGINE]
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import * as web from './browser.mjs';
import { cannotTurnOff } from './engines.mjs';
import { title } from './expected.mjs';

const engine = process.argv[3] ?? 'chromium';
const page = readFileSync(join(process.argv[2], 'index.html'), 'utf8');
const ownPolicy = readFileSync(join(process.argv[2], 'index.html.csp'), 'utf8').trim();
// A policy left from another build: its hashes are of another script, or another style.
const hashOf = (directive) => new RegExp(`${directive} ('sha256-[^']+')`).exec(ownPolicy)[1];
const otherHash = `'sha256-${'A'.repeat(43)}='`;
const fromAnotherBuild = (directive) => ownPolicy.replace(hashOf(directive), otherHash);

// The canvas is named after the page's title: the page's own until the program names its window.
const pageTitle = /<title>([^<]*)<\/title>/.exec(page)[1];
const notStarted = `${pageTitle}: nothing drawn, as the program has not started`;
const cannot = (why, as, named = pageTitle) =>
  ({ status: `hello-glut cannot start: ${why}`, name: `${named}: nothing drawn, as ${as}` });
const scriptBlocked = { status: "hello-glut cannot start: this site's Content-Security-Policy blocks the page's script.",
                        name: notStarted };
// Without WebGL, the program has named its window as it asked for a context, and got none.
const webglOff = cannot('it needs WebGL, which this browser has turned off.', 'WebGL is turned off', title);
const rows = [
  { name: 'with scripts off', launch: { scripts: false }, shows: 'noscript p',
    says: { status: 'hello-glut cannot start: it needs JavaScript, which this browser has turned off.', name: notStarted } },
  // The page's inline script and style are not of 'self'. The policy's refusals are seen, as they
  // would be in every other test.
  { name: "under the policy default-src 'self', which blocks its script and its style", policy: "default-src 'self'",
    refused: true, seen: true, shows: '#blocked', says: scriptBlocked },
  { name: 'under its policy from another build, which blocks its script', policy: fromAnotherBuild('script-src'),
    refused: true, seen: true, shows: '#blocked', says: scriptBlocked },
  { name: "under its own policy without 'wasm-unsafe-eval'", policy: ownPolicy.replace(" 'wasm-unsafe-eval'", ''),
    refused: true, says: cannot("this site's Content-Security-Policy does not allow WebAssembly.",
                                "the site's policy blocks WebAssembly") },
  // Chromium without its JavaScript compilers (--jitless), Firefox with its setting off; neither
  // says which it is, and the page says what is true of both.
  { name: 'without WebAssembly', launch: { wasm: false }, complains: true,
    says: cannot('it needs WebAssembly, which this browser does not offer here.', 'the browser offers no WebAssembly') },
  // Chromium and Firefox say it is disabled as they refuse the context; WebKit says nothing, and
  // the page says what is true either way.
  { name: 'with WebGL turned off', launch: { webgl: false },
    says: { chromium: webglOff, firefox: webglOff,
            webkit: cannot('it needs WebGL, which this browser does not offer here.', 'the browser offers no WebGL', title) }[engine] },
  // Chromium without its GPU and its software stand-in, Firefox without a display: each says it
  // could not make a context.
  { name: 'where WebGL cannot be had', launch: { gpu: false },
    says: cannot('it needs WebGL, which this browser could not set up here.', 'WebGL could not be set up', title) },
  { name: 'under its policy from another build, which blocks only its style', policy: fromAnotherBuild('style-src'),
    refused: true, seen: true, runs: true,
    says: { status: "Press q to quit. This site's Content-Security-Policy blocks the page's style.",
            name: web.says.running.name } },
];
const screens = [{ width: 320, height: 480 }, { width: 640, height: 360 }];

// What a person sees: the lines that are shown, of the page's three (the loading words are the
// style's, before the status line has any of its own); and whether Quit is offered.
function shown() {
  const text = (line) => line.textContent || getComputedStyle(line, '::before').content.replace(/^none$|^"|"$/g, '');
  return {
    lines: [...document.querySelectorAll('#status, #blocked, noscript p')]
      .filter((line) => line.getClientRects().length > 0).map(text).filter(Boolean),
    quitDisabled: document.querySelector('#quit')?.disabled,
  };
}

let server;
const browsers = new Map(); // one for each way of launching
before(async () => {
  server = await web.serve(process.argv[2]);
});
after(async () => {
  for (const browser of browsers.values()) await browser.close();
  await server?.close();
});

for (const row of rows) {
  const off = Object.entries(row.launch ?? {}).find(([, on]) => !on)?.[0];
  const skip = cannotTurnOff[engine]?.[off] ?? false;
  const offers = row.runs ? 'offers Quit' : 'offers no Quit';
  test(`${row.name} the page says "${row.says.status}", ${row.runs ? 'runs' : 'shows a blank canvas'} and ${offers}, ` +
       `in view at ${screens.map(({ width, height }) => `${width}x${height}`).join(' and ')}`, { skip }, async () => {
    const key = JSON.stringify(row.launch ?? {});
    if (!browsers.has(key)) browsers.set(key, await web.launch(engine, server, row.launch));
    const browser = browsers.get(key);
    server.policy = row.policy ?? null;
    const shows = row.shows ?? '#status';
    try {
      const tab = await web.open(browser, server.url);
      // With scripts off no frame runs, the browser's own neither.
      const scripts = row.launch?.scripts !== false;
      if (scripts) await web.browserFrames(tab, 10); // time for a frame of the page's, had it asked
      if (row.seen) await tab.waitFor(() => window.__work.said.some((line) => line.startsWith('policy violation')));
      const seen = await tab.evaluate(shown);
      console.log(`${engine} ${row.name}: "${seen.lines.join('" and "')}"`);
      assert.deepEqual(seen.lines, [row.says.status]);
      assert.equal(seen.quitDisabled, !row.runs, row.runs ? 'the quit control is not offered' : 'the quit control is offered');
      if (!row.runs) {
        // Where a click and then Tab put the focus: not on the canvas, the first stop Tab would
        // find were it one.
        const focus = [];
        const focused = () => tab.evaluate(() => document.activeElement?.id || document.activeElement?.localName);
        await tab.click('canvas');
        focus.push(await focused());
        await tab.keyDown('Tab');
        await tab.keyUp('Tab');
        focus.push(await focused());
        assert.ok(!focus.includes('canvas'), `the focus went to the canvas: ${focus.join(', ')}`);
      }
      assert.ok(await tab.accessible('canvas', ['img', 'image'], row.says.name), `the canvas is not named "${row.says.name}"`);
      const { image } = await web.capture(tab);
      if (row.runs) {
        assert.ok((await web.work(tab)).frames > 0, 'no frame is run');
        assert.ok(web.litRegion(image).count > 0, 'nothing is drawn');
      } else {
        // Black, or without the page's style the page's own white: one colour.
        const colours = new Set();
        for (let i = 0; i < image.pixels.length; i += 4) colours.add(image.pixels.subarray(i, i + 3).join());
        assert.equal(colours.size, 1, `something is drawn: ${[...colours].slice(0, 5).join(' ')}`);
        if (scripts) assert.equal((await web.work(tab)).frames, 0, 'frames are run');
      }
      const problems = await tab.problems(server.url);
      if (row.refused || row.complains) {
        // The browser's word for what the policy refused, and the runtime's for the WebAssembly
        // it could not compile or found missing.
        assert.deepEqual(problems.filter((line) => !/policy|WebAssembly|wasm/i.test(line)), []);
      } else {
        assert.deepEqual(problems, []);
      }

      // The same page at each screen's size, or where the engine cannot make its view that small,
      // the page again at it.
      const small = tab.canResize(screens[0]) ? tab : await web.open(browser, server.url, { viewport: screens[0] });
      for (const viewport of screens) {
        await small.resize(viewport);
        const out = await web.outOfView(small, row.runs ? [shows, '#quit'] : [shows]);
        assert.deepEqual(out, [], `at ${viewport.width}x${viewport.height}, out of view`);
      }
      if (small !== tab) await small.close();
      await tab.close();
    } finally {
      server.policy = null;
    }
  });
}

// Run in the page before its scripts: what it shows in each of the browser's frames as it loads,
// as each changes, and whether its script, `length` characters, had been read whole by then.
function watchLoading(shown, length) {
  const seen = (window.__loading = []);
  const look = () => {
    const now = { lines: shown().lines, read: document.querySelector('main script')?.text.length === length };
    if (JSON.stringify(now) !== JSON.stringify(seen.at(-1))) seen.push(now);
    window.__work.realFrame(look);
  };
  window.__work.realFrame(look);
}

const loading = 'hello-glut is loading.';
const scriptLength = /<main>[\s\S]*<script>([\s\S]*?)<\/script>/.exec(page)[1].length;
const slowRows = [
  { name: 'under its own policy it says no reason, and runs', policy: null, says: web.says.running.status },
  { name: 'under its policy from another build it says the policy blocks its script only once it is read',
    policy: fromAnotherBuild('script-src'), says: scriptBlocked.status },
];
for (const row of slowRows) {
  test(`on a slow link, 3 KB/s, ${row.name}; until then it says it is loading`, async () => {
    const key = JSON.stringify({});
    if (!browsers.has(key)) browsers.set(key, await web.launch(engine, server));
    const link = await web.slowLink(server, 3000);
    server.policy = row.policy;
    try {
      const tab = await web.open(browsers.get(key), link.url, { more: `(${watchLoading})(${shown}, ${scriptLength});`, server });
      await tab.waitFor((words) => window.__loading.at(-1)?.lines.includes(words), row.says);
      const frames = await tab.evaluate(() => window.__loading);
      console.log(`${engine}, slow link, ${row.name}: ${frames.map(({ lines, read }) => `${read ? 'read' : 'reading'}: "${lines.join('" "')}"`).join('; ')}`);
      assert.ok(frames.some(({ read }) => !read), 'no frame was shown before the script was read');
      // Before the script is read, the loading words alone; once it is, no reason but the row's,
      // which may be seen as its words still come in.
      for (const { lines, read } of frames) {
        const untrue = lines.filter((line) => (read ? line.startsWith('hello-glut cannot start') && !row.says.startsWith(line) : line !== loading));
        assert.deepEqual(untrue, [], `${read ? 'once' : 'before'} the script was read`);
      }
      await tab.close();
    } finally {
      server.policy = null;
      await link.close();
    }
  });
}
