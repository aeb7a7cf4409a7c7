// SPDX-License-Identifier: MIT
// The page's server under bad requests: each gets its answer and the server lives on; what it
// sends with a page; a start that cannot work says why in one line and fails; and the site the
// build writes, served as scripts/web serves it, is the page and its policy, and nothing else of
// the build's.
//   node server.test.mjs SITE_DIR
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { once } from 'node:events';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';
import { serve } from '../serve.mjs';

const serveScript = fileURLToPath(new URL('../serve.mjs', import.meta.url));
const page = '<!doctype html><title>hello glut</title>';

// A site with a page, a folder without one, and secrets beside it, one of them in a folder whose
// name starts like the site's.
let work, site, server;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'hello-glut-serve-'));
  site = join(work, 'site');
  mkdirSync(join(site, 'empty'), { recursive: true });
  writeFileSync(join(site, 'index.html'), page);
  writeFileSync(join(work, 'secret.txt'), 'secret');
  mkdirSync(join(work, 'site-other'));
  writeFileSync(join(work, 'site-other', 'secret.txt'), 'secret');
  // Its own process, started as scripts/web starts it, so that a crash shows as one.
  server = spawn(process.execPath, [serveScript, site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const [line] = await once(server.stdout, 'data');
  server.url = line.toString().match(/http:\S+/)[0];
});
after(() => {
  server?.kill();
  rmSync(work, { recursive: true, force: true });
});

// Sends `request` as raw bytes and reads back the whole answer, or null when the server closed
// the connection without one.
function exchange(request) {
  const { port } = new URL(server.url);
  return new Promise((resolve, reject) => {
    const chunks = [];
    const socket = connect(Number(port), '127.0.0.1', () => socket.write(request));
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', reject);
    socket.on('close', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      if (text === '') return resolve(null);
      const [head, ...body] = text.split('\r\n\r\n');
      const [statusLine, ...headers] = head.split('\r\n');
      resolve({ status: Number(statusLine.split(' ')[1]), headers: headers.map((h) => h.toLowerCase()),
                body: body.join('\r\n\r\n') });
    });
  });
}

const get = (target, method = 'GET', more = '') =>
  `${method} ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n${more}\r\n`;

test('every bad request gets its answer, nothing outside the folder is served, and the server lives on', async () => {
  const cases = [
    ['a malformed escape', get('/%E0%A4%A'), 400],
    ['a lone percent sign', get('/%'), 400],
    ['an encoded NUL byte', get('/index.html%00.js'), 400],
    ['a target that is not a path', get('index.html'), 400],
    ['POST', get('/', 'POST'), 405],
    ['PUT', get('/index.html', 'PUT'), 405],
    ['DELETE', get('/', 'DELETE'), 405],
    ['OPTIONS', get('*', 'OPTIONS'), 405],
    ['a missing file', get('/nothing.js'), 404],
    ['a folder without index.html', get('/empty/'), 404],
    ['a folder named without its slash', get('/empty'), 404],
    ['dot-dot', get('/../secret.txt'), 404],
    ['dot-dot, slash encoded', get('/..%2fsecret.txt'), 404],
    ['dot-dot, dots encoded', get('/%2e%2e/secret.txt'), 404],
    ['dot-dot, all encoded', get('/%2e%2e%2fsecret.txt'), 404],
    ['dot-dot, backslash', get('/..%5csecret.txt'), 404],
    ['dot-dot into a folder named like the site', get('/../site-other/secret.txt'), 404],
    ['a doubled slash', get('//etc/passwd'), 404],
    ['an absolute path, encoded', get('/%2fetc%2fpasswd'), 404],
    ['a very long URL', get(`/${'a'.repeat(20000)}`), 431],
    ['a path of many dot-dots', get(`/${'../'.repeat(200)}etc/passwd`), 404],
  ];
  for (const [name, request, status] of cases) {
    const reply = await exchange(request);
    assert.equal(reply?.status, status, `${name}: ${reply?.status ?? 'no answer'}`);
    assert.ok(!reply.body.includes('secret') && !reply.body.includes('root:'), `${name} leaked`);
    if (status === 405) assert.ok(reply.headers.includes('allow: get, head'), `${name}: no Allow`);
  }

  // Not HTTP at all: an answer of 400, or the connection closed.
  const garbage = await exchange('\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03hello\r\n\r\n');
  assert.ok(garbage === null || garbage.status === 400, `not HTTP: ${garbage?.status}`);

  const head = await exchange(get('/', 'HEAD'));
  assert.equal(head.status, 200);
  assert.ok(head.headers.includes(`content-length: ${page.length}`), head.headers.join('; '));
  assert.equal(head.body, '', 'HEAD sent a body');

  const good = await exchange(get('/'));
  assert.equal(good.status, 200);
  assert.equal(good.body, page);
  assert.ok(good.headers.includes('content-type: text/html'));
});

test('the page goes in gzip to a client that takes it, and again only when it has changed', async () => {
  const header = (reply, name) =>
    reply.headers.find((h) => h.startsWith(`${name}: `))?.slice(name.length + 2);
  const cases = [
    ['no Accept-Encoding', '', false],
    ['gzip', 'Accept-Encoding: gzip, deflate, br\r\n', true],
    ['gzip in capitals, weighted', 'Accept-Encoding: br;q=1.0, GZIP;q=0.5\r\n', true],
    ['any coding', 'Accept-Encoding: *\r\n', true],
    ['gzip refused', 'Accept-Encoding: gzip;q=0, identity\r\n', false],
    ['another coding only', 'Accept-Encoding: br\r\n', false],
  ];
  let tag = null;
  for (const [name, asks, compressed] of cases) {
    const reply = await exchange(get('/', 'GET', asks));
    assert.equal(reply.status, 200, name);
    const body = Buffer.from(reply.body, 'latin1');
    assert.equal(header(reply, 'content-encoding'), compressed ? 'gzip' : undefined, name);
    assert.equal((compressed ? gunzipSync(body) : body).toString(), page, name);
    assert.equal(Number(header(reply, 'content-length')), body.length, name);
    assert.equal(header(reply, 'cache-control'), 'no-cache', name);
    assert.equal(header(reply, 'vary'), 'accept-encoding', name);
    tag ??= header(reply, 'etag');
    assert.equal(header(reply, 'etag'), tag, `${name}: another entity tag`);
  }
  assert.match(tag, /^"[0-9a-f]+"$/);

  const same = await exchange(get('/', 'GET', `If-None-Match: "other", ${tag}\r\n`));
  assert.equal(same.status, 304);
  assert.equal(same.body, '');
  assert.equal(header(same, 'etag'), tag);
  const weak = await exchange(get('/', 'GET', `If-None-Match: W/${tag}\r\n`));
  assert.equal(weak.status, 304, 'a weak tag of the same content');

  writeFileSync(join(site, 'index.html'), `${page}<p>the next release`);
  try {
    const changed = await exchange(get('/', 'GET', `If-None-Match: ${tag}\r\n`));
    assert.equal(changed.status, 200, 'a changed page was not sent');
    assert.notEqual(header(changed, 'etag'), tag);
    assert.equal(changed.body, `${page}<p>the next release`);
  } finally {
    writeFileSync(join(site, 'index.html'), page);
  }
});

test('a page goes with the policy written beside it, and with the one a test gives in its place', async () => {
  const header = (reply, name) =>
    reply.headers.find((h) => h.startsWith(`${name}: `))?.slice(name.length + 2);
  const without = await exchange(get('/'));
  assert.equal(header(without, 'content-security-policy'), undefined, 'a policy where none was written');
  const own = "default-src 'none'; script-src 'sha256-AAAA'";
  writeFileSync(join(site, 'index.html.csp'), `${own}\n`);
  writeFileSync(join(site, 'script.js'), '');
  try {
    const reply = await exchange(get('/'));
    assert.equal(header(reply, 'content-security-policy'), own.toLowerCase());
    // A client that kept the page under no policy gets it again, under this one.
    const kept = await exchange(get('/', 'GET', `If-None-Match: ${header(without, 'etag')}\r\n`));
    assert.equal(kept.status, 200);
    assert.equal(header(await exchange(get('/script.js')), 'content-security-policy'), undefined);

    // In the tests' own server: another policy, and the hash of a script put in the page.
    const tests = await serve(site);
    try {
      const policy = async () => (await fetch(tests.url)).headers.get('content-security-policy');
      tests.policy = "default-src 'self'";
      assert.equal(await policy(), "default-src 'self'");
      tests.inject = 'probe()';
      const hash = `'sha256-${createHash('sha256').update('probe()').digest('base64')}'`;
      assert.equal(await policy(), `default-src 'self'; script-src 'self' ${hash}`);
      tests.policy = null;
      assert.equal(await policy(), `default-src 'none'; script-src 'sha256-AAAA' ${hash}`);
    } finally {
      await tests.close();
    }
  } finally {
    rmSync(join(site, 'index.html.csp'));
    rmSync(join(site, 'script.js'));
  }
});

// Runs the server as scripts/web does, for a moment at most.
function start(...args) {
  return spawnSync(process.execPath, [serveScript, ...args], { encoding: 'utf8', timeout: 5000 });
}

function assertOneLine(result, pattern) {
  assert.equal(result.status, 1, `status ${result.status}, signal ${result.signal}`);
  assert.equal(result.stdout, '');
  assert.match(result.stderr, /^serve: [^\n]*\n$/, result.stderr);
  assert.match(result.stderr, pattern);
}

test('a start that cannot work says why in one line and fails', async () => {
  const taken = createServer();
  await new Promise((ready) => taken.listen(0, '127.0.0.1', ready));
  const { port } = taken.address();
  try {
    assertOneLine(start(site, String(port)), new RegExp(`port ${port} is in use`));
  } finally {
    taken.close();
  }
  const build = /build the page first \(cmake --preset web && cmake --build --preset web\)/;
  assertOneLine(start(join(work, 'missing')), build);
  assertOneLine(start(join(site, 'empty')), build);
  assertOneLine(start(site, 'eighty'), /'eighty' is no port/);
  assertOneLine(start(site, '70000'), /'70000' is no port/);
});

test('the site the build writes is the page and its policy alone, and served, nothing of the build is', async () => {
  const built = process.argv[2];
  assert.deepEqual(readdirSync(built).sort(), ['index.html', 'index.html.csp']);
  const served = spawn(process.execPath, [serveScript, built, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const [line] = await once(served.stdout, 'data');
    const url = line.toString().match(/http:\S+/)[0];
    assert.equal((await fetch(url)).status, 200);
    // What is beside it in the build's folder (and a way out of the folder, in every encoding,
    // is the first test's).
    for (const path of ['CMakeCache.txt', 'Makefile', 'hello-glut.js']) {
      assert.equal((await fetch(`${url}${path}`)).status, 404, path);
    }
  } finally {
    served.kill();
  }
});
