// SPDX-License-Identifier: MIT
// The page where the program cannot run: with scripts off, under a policy that blocks its script
// and style or its WebAssembly, and without WebGL. Each time it says why, in the status line and
// in the canvas's name, shows a blank canvas, runs no frame and offers no Quit. What it says is
// there once it has loaded: its one script has run by then, or never will.
//   node cannot_run.test.mjs SITE_DIR [ENGINE]
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import * as web from './browser.mjs';

const engine = process.argv[3] ?? 'chromium';
const ownPolicy = readFileSync(join(process.argv[2], 'index.html.csp'), 'utf8').trim();
const notStarted = {
  status: 'hello-glut has not started: it needs JavaScript and WebAssembly.',
  label: 'hello glut: nothing drawn, as the program has not started',
};
const rows = [
  { name: 'with scripts off', launch: { scripts: false }, ...notStarted },
  // The page's inline script and style are not of 'self'; the policy's refusals are seen, as they
  // would be in every other test.
  { name: "under the policy default-src 'self'", policy: "default-src 'self'", refused: true, seen: true,
    ...notStarted },
  { name: "under its own policy without 'wasm-unsafe-eval'",
    policy: ownPolicy.replace(" 'wasm-unsafe-eval'", ''), refused: true,
    status: "hello-glut cannot start: this page's Content-Security-Policy does not allow WebAssembly.",
    label: 'hello glut: nothing drawn, as WebAssembly is blocked' },
  { name: 'without WebGL', launch: { webgl: false },
    status: 'hello-glut needs WebGL, and this browser has it turned off.',
    label: 'hello glut: nothing drawn, as WebGL is off' },
];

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
  test(`${row.name} the page says "${row.status}", shows a blank canvas and offers no Quit`, async () => {
    const key = JSON.stringify(row.launch ?? {});
    if (!browsers.has(key)) browsers.set(key, await web.launch(engine, server, row.launch));
    server.policy = row.policy ?? null;
    try {
      const tab = await web.open(browsers.get(key), server.url);
      // With scripts off no frame runs, the browser's own neither.
      const scripts = row.launch?.scripts !== false;
      if (scripts) await web.browserFrames(tab, 60); // time for a frame of the page's, had it asked
      if (row.seen) await tab.waitFor(() => window.__work.said.some((line) => line.startsWith('policy violation')));
      const seen = await tab.evaluate(() => ({
        status: document.querySelector('#status').textContent,
        quitDisabled: document.querySelector('#quit').disabled,
      }));
      console.log(`${engine} ${row.name}: "${seen.status}"`);
      assert.equal(seen.status, row.status);
      assert.ok(seen.quitDisabled, 'the quit control is offered');
      assert.ok(await tab.accessible('canvas', ['img', 'image'], row.label), `the canvas is not named "${row.label}"`);
      // Black, or without the page's style the page's own white: one colour.
      const { pixels } = (await web.capture(tab)).image;
      const colours = new Set();
      for (let i = 0; i < pixels.length; i += 4) colours.add(pixels.subarray(i, i + 3).join());
      assert.equal(colours.size, 1, `something is drawn: ${[...colours].slice(0, 5).join(' ')}`);
      if (scripts) assert.equal((await web.work(tab)).frames, 0, 'frames are run');
      const problems = await tab.problems(server.url);
      if (row.refused) {
        // The browser's word for what the policy refused, and the runtime's for the failed compile.
        assert.deepEqual(problems.filter((line) => !/policy|WebAssembly|wasm/i.test(line)), []);
      } else {
        assert.deepEqual(problems, []);
      }
      await tab.close();
    } finally {
      server.policy = null;
    }
  });
}
