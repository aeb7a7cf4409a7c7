// SPDX-License-Identifier: MIT
// What every test file shares: the build named on its command line, served on 127.0.0.1, and one
// headless Chromium. Both are bound once the file's tests start, and closed after the last.
import { after, before } from 'node:test';
import * as web from './browser.mjs';

export let server, browser;
before(async () => {
  server = await web.serve(process.argv[2]);
  browser = await web.launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});
