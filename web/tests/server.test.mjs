// SPDX-License-Identifier: MIT
// The page's server under bad requests and an attacker's: each gets its answer and the server
// lives on; nothing outside its folder is served, through a link neither; a file it cannot read is
// refused; it keeps nothing of the requests it has answered; what it sends with a page; a start
// that cannot work says why in one line and fails; and the site the build writes, served as
// scripts/web serves it, is the page and its policy, and nothing else of the build's. The server
// runs as a user other than root, who could read every file: as root, as nobody, from a copy of
// it and the packages it imports that nobody can read.
//   node server.test.mjs SITE_DIR
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmodSync, cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync,
  writeFileSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { once } from 'node:events';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';
import { serve } from '../serve.mjs';

const page = '<!doctype html><title>hello glut</title>';
const asRoot = process.getuid() === 0;
const other = asRoot ? { uid: Number(execFileSync('id', ['-u', 'nobody'])), gid: Number(execFileSync('id', ['-g', 'nobody'])) } : {};

// serve.mjs and the packages it imports, with theirs, where `other` can read them.
function readableServer(into) {
  const script = fileURLToPath(new URL('../serve.mjs', import.meta.url));
  if (!asRoot) return script;
  const modules = fileURLToPath(new URL('../node_modules/', import.meta.url));
  const wanted = [...readFileSync(script, 'utf8').matchAll(/^import .* from '([^.][^':]*)';$/gm)].map(([, name]) => name);
  const copied = new Set();
  while (wanted.length > 0) {
    const name = wanted.pop();
    if (copied.has(name)) continue;
    copied.add(name);
    cpSync(join(modules, name), join(into, 'node_modules', name), { recursive: true });
    wanted.push(...Object.keys(JSON.parse(readFileSync(join(modules, name, 'package.json'), 'utf8')).dependencies ?? {}));
  }
  cpSync(script, join(into, 'serve.mjs'));
  for (const entry of readdirSync(into, { recursive: true, withFileTypes: true })) { // whatever the clone's modes
    if (!entry.isSymbolicLink()) chmodSync(join(entry.parentPath ?? entry.path, entry.name), entry.isDirectory() ? 0o755 : 0o644);
  }
  return join(into, 'serve.mjs');
}

// A site with a page, a folder without one, a file and a folder that no one may read, links out
// of it and one within; and secrets beside it, one of them in a folder whose name starts like the
// site's. Where anyone may read it, as root not through a home of mode 700.
let work, site, serveScript, server;
const heapMB = 16; // the server's, which a few thousand requests kept would fill
before(async () => {
  process.umask(0o022); // what it writes here, the server's user reads
  work = mkdtempSync(join(asRoot ? '/tmp' : tmpdir(), 'hello-glut-serve-'));
  chmodSync(work, 0o755);
  site = join(work, 'site');
  mkdirSync(join(site, 'empty'), { recursive: true });
  writeFileSync(join(site, 'index.html'), page);
  writeFileSync(join(work, 'secret.txt'), 'secret');
  mkdirSync(join(work, 'site-other'));
  writeFileSync(join(work, 'site-other', 'secret.txt'), 'secret');
  writeFileSync(join(site, 'locked.html'), 'secret', { mode: 0o000 });
  mkdirSync(join(site, 'locked'), { mode: 0o000 });
  symlinkSync('/etc', join(site, 'etc'));
  symlinkSync(join(work, 'secret.txt'), join(site, 'secret.txt'));
  symlinkSync('../site-other', join(site, 'other'));
  symlinkSync('index.html', join(site, 'same.html'));
  mkdirSync(join(work, 'server'));
  chmodSync(join(work, 'server'), 0o755); // whatever the umask
  serveScript = readableServer(join(work, 'server'));
  // Its own process, started as scripts/web starts it, so that a crash shows as one.
  server = spawn(process.execPath, [serveScript, site, '0'],
                 { stdio: ['ignore', 'pipe', 'inherit'], ...other, env: { ...process.env, NODE_OPTIONS: `--max-old-space-size=${heapMB}` } });
  const [line] = await once(server.stdout, 'data');
  server.url = line.toString().match(/http:\S+/)[0];
});
after(() => {
  server?.kill();
  if (work) {
    chmodSync(join(site, 'locked'), 0o755);
    rmSync(work, { recursive: true, force: true });
  }
});

// Sends `request` as raw bytes and reads back the whole answer, its headers' names in lower case,
// its body unchunked, or null when the server closed the connection without one.
function exchange(request) {
  const { port } = new URL(server.url);
  return new Promise((resolve, reject) => {
    const chunks = [];
    const socket = connect(Number(port), '127.0.0.1', () => socket.write(request));
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', reject);
    socket.on('close', () => {
      const bytes = Buffer.concat(chunks);
      if (bytes.length === 0) return resolve(null);
      const end = bytes.indexOf('\r\n\r\n');
      const [statusLine, ...headers] = bytes.subarray(0, end).toString('latin1').split('\r\n');
      let body = bytes.subarray(end + 4);
      const named = headers.map((h) => h.replace(/^[^:]*/, (name) => name.toLowerCase()));
      if (named.includes('transfer-encoding: chunked')) {
        const parts = [];
        for (let at = 0; ;) {
          const line = body.indexOf('\r\n', at);
          const size = parseInt(body.subarray(at, line).toString(), 16);
          if (!size) break;
          parts.push(body.subarray(line + 2, line + 2 + size));
          at = line + 2 + size + 2;
        }
        body = Buffer.concat(parts);
      }
      resolve({ status: Number(statusLine.split(' ')[1]), headers: named, bytes: body, body: body.toString('latin1') });
    });
  });
}

const get = (target, method = 'GET', more = '') =>
  `${method} ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n${more}\r\n`;
const header = (reply, name) => reply.headers.find((h) => h.startsWith(`${name}: `))?.slice(name.length + 2);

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
    ['CONNECT', 'CONNECT example.org:443 HTTP/1.1\r\nHost: example.org:443\r\n\r\n', 405],
    ['a missing file', get('/nothing.js'), 404],
    ['a folder without index.html', get('/empty/'), 404],
    ['a folder named without its slash', get('/empty'), 404],
    ['dot-dot', get('/../secret.txt'), 404],
    ['dot-dot, slash encoded', get('/..%2fsecret.txt'), 404],
    ['dot-dot, dots encoded', get('/%2e%2e/secret.txt'), 404],
    ['dot-dot, all encoded', get('/%2e%2e%2fsecret.txt'), 404],
    ['dot-dot, backslash', get('/..%5csecret.txt'), [403, 404]],
    ['dot-dot into a folder named like the site', get('/../site-other/secret.txt'), 404],
    ['a doubled slash', get('//etc/passwd'), 404],
    ['an absolute path, encoded', get('/%2fetc%2fpasswd'), 404],
    ['a very long URL', get(`/${'a'.repeat(20000)}`), 431],
    ['a path of many dot-dots', get(`/${'../'.repeat(200)}etc/passwd`), 404],
    ['a link to /etc', get('/etc/passwd'), 404],
    ['a link to a file outside', get('/secret.txt'), 404],
    ['a relative link to a folder beside', get('/other/secret.txt'), 404],
    ['a link out, in the absolute form', get(`${server.url}etc/passwd`), 404],
    ['a file no one may read', get('/locked.html'), [403, 404]],
    ['a folder no one may read', get('/locked/'), [403, 404]],
    ['a file in it', get('/locked/index.html'), [403, 404]],
  ];
  for (const [name, request, status] of cases) {
    const reply = await exchange(request);
    assert.ok([status].flat().includes(reply?.status), `${name}: ${reply?.status ?? 'no answer'}, not ${status}`);
    assert.ok(!reply.body.includes('secret') && !reply.body.includes('root:'), `${name} leaked`);
    if (status === 405) assert.equal(header(reply, 'allow'), 'GET, HEAD', `${name}: no Allow`);
    // A person who follows a wrong address sees a page that says so, not a blank one.
    if (!request.startsWith('HEAD')) {
      assert.match(header(reply, 'content-type') ?? '', /^text\/html/, `${name}: no page`);
      assert.match(reply.body, new RegExp(`<title>${reply.status} [A-Z]`), `${name}: ${reply.body}`);
    }
  }

  // Not HTTP at all: an answer of 400, or the connection closed.
  const garbage = await exchange('\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03hello\r\n\r\n');
  assert.ok(garbage === null || garbage.status === 400, `not HTTP: ${garbage?.status}`);

  const head = await exchange(get('/', 'HEAD'));
  assert.equal(head.status, 200);
  assert.ok(head.headers.includes(`content-length: ${page.length}`), head.headers.join('; '));
  assert.equal(head.body, '', 'HEAD sent a body');

  // The page, in the origin form, in the absolute form, and through a link within the folder.
  for (const target of ['/', '/index.html', `${server.url}index.html`, `${server.url}`, '/same.html']) {
    const good = await exchange(get(target));
    assert.equal(good.status, 200, target);
    assert.equal(good.body, page, target);
    assert.match(header(good, 'content-type'), /^text\/html/, target);
  }
});

test('the server keeps nothing of the requests it has answered: held to a small heap, it answers many more than it could keep', async () => {
  const path = `/${'a'.repeat(12000)}`; // long, but within Node.js's 16 KB of headers
  const count = Math.ceil((2 * heapMB * 2 ** 20) / path.length); // their paths alone twice the heap
  // On one connection, fifty at a time without waiting for each answer (pipelined): each a 404.
  const socket = connect(Number(new URL(server.url).port), '127.0.0.1');
  let answered = 0, tail = '', closed = false, wake = () => {};
  socket.on('data', (chunk) => {
    const text = tail + chunk.toString('latin1');
    answered += text.split('HTTP/1.1 404 ').length - 1;
    tail = text.slice(-12); // shorter than the mark: never counted twice
    wake();
  });
  socket.on('close', () => {
    closed = true;
    wake();
  });
  for (let sent = 0; sent < count;) {
    const batch = Math.min(50, count - sent);
    socket.write(Array.from({ length: batch }, (_, n) => `GET ${path}${sent + n} HTTP/1.1\r\nHost: x\r\n\r\n`).join(''));
    sent += batch;
    while (answered < sent) {
      assert.ok(!closed, `the server ended after ${answered} answers`);
      await new Promise((woken) => (wake = woken));
    }
  }
  socket.end();
  assert.equal((await exchange(get('/'))).status, 200, 'the server is gone');
});

test('the page goes in gzip to a client that takes it, and again only when it has changed', async () => {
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
    const body = reply.bytes;
    assert.equal(header(reply, 'content-encoding'), compressed ? 'gzip' : undefined, name);
    assert.equal((compressed ? gunzipSync(body) : body).toString(), page, name);
    if (!compressed || header(reply, 'content-length')) assert.equal(Number(header(reply, 'content-length')), body.length, name);
    assert.equal(header(reply, 'cache-control'), 'no-cache', name);
    assert.equal(header(reply, 'vary'), 'Accept-Encoding', name);
    tag ??= header(reply, 'etag');
    assert.equal(header(reply, 'etag'), tag, `${name}: another entity tag`);
  }
  assert.match(tag, /^W\/"[0-9a-f]+"$/);

  const same = await exchange(get('/', 'GET', `If-None-Match: "other", ${tag}\r\n`));
  assert.equal(same.status, 304);
  assert.equal(same.body, '');
  assert.equal(header(same, 'etag'), tag);
  const strong = await exchange(get('/', 'GET', `If-None-Match: ${tag.slice(2)}\r\n`));
  assert.equal(strong.status, 304, 'the same tag, as a strong one');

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
  const without = await exchange(get('/'));
  assert.equal(header(without, 'content-security-policy'), undefined, 'a policy where none was written');
  const own = "default-src 'none'; script-src 'sha256-AAAA'";
  writeFileSync(join(site, 'index.html.csp'), `${own}\n`);
  writeFileSync(join(site, 'script.js'), '');
  try {
    const reply = await exchange(get('/'));
    assert.equal(header(reply, 'content-security-policy'), own);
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
  return spawnSync(process.execPath, [serveScript, ...args], { encoding: 'utf8', timeout: 5000, ...other });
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
  for (const port of ['eighty', '70000', '0x50', '1e3', '80.0', ' 80', '+80', '-1', '']) {
    assertOneLine(start(site, port), new RegExp(`'${port.replace(/[+.]/g, '\\$&')}' is no port: give a decimal number`));
  }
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
