// Keys typed at the page: only q ends the program, and then nothing runs any more.
//   node keys.test.mjs BUILD_WEB_DIR
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './browser.mjs';
import { browser, server } from './fixture.mjs';

const status = (page) => page.$eval('#status', (element) => element.textContent);

async function type(page, keys) {
  for (const key of keys) await page.keyboard.down(key);
  for (const key of [...keys].reverse()) await page.keyboard.up(key);
}

test('keys other than q change nothing; q ends it with status 0, and then no frame or timer runs', async () => {
  const { page, problems } = await web.open(browser, server.url);
  await web.sleep(300);
  const running = await status(page);
  const strokes = [['Q'], ['Shift', 'KeyQ'], ['Escape'], ['F1'], ['Enter'], ['Space'], ['a'],
                   ['w'], ['z'], ['Control', 'KeyQ'], ['ArrowUp'], ['Shift']];
  for (const keys of strokes) {
    const before = await web.work(page);
    await type(page, keys);
    await web.sleep(150);
    assert.equal(await status(page), running, `${keys.join('+')} changed the page`);
    const after = (await web.work(page)).frames - before.frames;
    assert.ok(after >= 3, `only ${after} frames after ${keys.join('+')}`);
  }
  assert.ok(web.litRegion((await web.capture(page)).image).count > 0, 'the ship is not there');

  await type(page, ['q']);
  await page.waitForFunction(() => /ended/.test(document.querySelector('#status').textContent),
                             { timeout: 2000 });
  assert.equal(await status(page), 'hello-glut ended with status 0');
  // What the runtime had already queued when q came may still land, and finds nothing to do.
  await web.sleep(100);
  const ended = await web.work(page);
  await type(page, ['q']);
  await web.sleep(1000);
  assert.deepEqual(await web.work(page), ended, 'frames or timers ran after the end');
  assert.deepEqual(problems, []);
  await page.close();
});
