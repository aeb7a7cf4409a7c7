// SPDX-License-Identifier: MIT
// What every test file shares: the site that the build wrote (build-web/site), named on its
// command line, served on 127.0.0.1, and one browser of the engine named after it (default:
// chromium). Both are bound once the file's tests start, and closed after the last.
//   node FILE.test.mjs SITE_DIR [chromium|firefox|webkit]
import { after, before } from 'node:test';
import * as web from './browser.mjs';

export const engine = process.argv[3] ?? 'chromium';
export let server, browser;
before(async () => {
  server = await web.serve(process.argv[2]);
  browser = await web.launch(engine, server);
  console.log(`${engine}: ${await browser.version()}`);
});
after(async () => {
  await browser?.close();
  await server?.close();
});
