// SPDX-License-Identifier: MIT
// Publishing the page as docs/browser.md tells a host to, on Debian's own nginx and Apache: its
// nginx site, its Apache site and its .htaccess, taken from the page as they stand, with this
// test's port, folder and policy line in place of the page's (the places it tells a host to fill
// in), and its commands (a2enmod, a2ensite) run as it gives them, but for sudo. Each server sends
// the page with its policy and Cache-Control: no-cache, in gzip with Vary to a client that takes
// it, and 304 to a second visit that asks with the entity tag of the first; and the page runs
// under it in Chromium: whose probe needs nothing of the server, so the page is served as it
// stands. Each server is the test's own: a copy of Debian's stock configuration,
// on a loopback port of its own, started here and stopped after, as root or as a normal user;
// and the page is served from a copy in a folder anyone may read, as one that drops to www-data
// must.
//   node hosts.test.mjs SITE_DIR
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { chmodSync, cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync,
  utimesSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { createServer } from 'node:net';
import { tmpdir, userInfo } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { gunzipSync } from 'node:zlib';
import * as web from './browser.mjs';

const site = process.argv[2];
const page = readFileSync(join(site, 'index.html'));
const policy = readFileSync(join(site, 'index.html.csp'), 'utf8').trim();

// The page's blocks of code, by their language.
const docs = readFileSync(new URL('../../docs/browser.md', import.meta.url), 'utf8');
const blocks = [...docs.matchAll(/^```(\w+)\n([\s\S]*?)^```$/gm)].map(([, language, text]) => ({ language, text }));
const block = (language, holds) => {
  const found = blocks.filter((b) => b.language === language && holds(b.text));
  assert.equal(found.length, 1, `docs/browser.md has ${found.length} ${language} blocks of that kind, not one`);
  return found[0].text;
};
const nginxSite = block('nginx', (text) => text.includes('server {'));
const apacheSite = block('apache', (text) => text.includes('<VirtualHost'));
const htaccess = block('apache', (text) => !text.includes('<VirtualHost'));
const apacheCommands = block('sh', (text) => text.includes('a2enmod')).split('\n')
  .filter((line) => /^sudo a2\w+ /.test(line)).map((line) => line.replace(/^sudo /, '').split(' '));
// The page's port, folder and policy line, where a host puts its own.
const filled = (text, { port, folder }) => text
  .replace(/\blisten 80;/, `listen 127.0.0.1:${port};`).replace('*:80>', `127.0.0.1:${port}>`)
  .replaceAll('/srv/hello-glut', folder)
  .replaceAll(/"default-src [^"]*"/g, `"${policy}"`);

const asRoot = process.getuid() === 0;
const user = asRoot ? 'www-data' : userInfo().username;
const group = asRoot ? 'www-data' : execFileSync('id', ['-gn'], { encoding: 'utf8' }).trim();

let work, browser;
const servers = [];
before(async () => {
  // As root, where the servers' www-data can reach it: not through a home of mode 700.
  work = mkdtempSync(join(asRoot ? '/tmp' : tmpdir(), 'hello-glut-hosts-'));
  chmodSync(work, 0o755);
  browser = await web.launch('chromium', null);
});
after(async () => {
  for (const server of servers) {
    server.kill();
    if (server.exitCode === null && server.signalCode === null) await once(server, 'exit');
  }
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// A folder of `files` for a server to serve, that anyone may read, copied there a day ago: not
// in the last second, in which Apache gives a file's entity tag as a weak one.
function folderOf(name, files) {
  const folder = join(work, name);
  mkdirSync(folder, { mode: 0o755 });
  chmodSync(folder, 0o755);
  const dayAgo = Date.now() / 1000 - 86400;
  for (const [file, content] of Object.entries(files)) {
    writeFileSync(join(folder, file), content, { mode: 0o644 });
    utimesSync(join(folder, file), dayAgo, dayAgo);
  }
  return folder;
}

// A port that was free on the loopback a moment ago.
async function freePort() {
  const probe = createServer();
  await new Promise((ready) => probe.listen(0, '127.0.0.1', ready));
  const { port } = probe.address();
  await new Promise((closed) => probe.close(closed));
  return port;
}

// GET `url` as a client that takes gzip or not, with `more` headers: status, headers, and the
// bytes as they came.
function get(url, gzip, more = {}) {
  return new Promise((resolve, reject) => {
    request(url, { headers: { ...(gzip ? { 'Accept-Encoding': 'gzip' } : {}), ...more } }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject).end();
  });
}

// Runs `serve` with `count` ports that were free, again with others where one was taken
// meanwhile, between the look and the server's start.
async function onFreePorts(count, serve) {
  for (let tries = 1; ; tries++) {
    const ports = [];
    while (ports.length < count) ports.push(await freePort());
    try {
      return await serve(ports);
    } catch (error) {
      if (!error.portTaken || tries === 5) throw error;
    }
  }
}

// Starts a server, which is to answer on each of `ports`, and waits until it does: a moment
// after its start on a busy machine, or never, when it has ended. `log` is where it says why.
async function start(name, command, args, env, ports, log) {
  let said = '';
  const server = spawn(command, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'ignore', 'pipe'] });
  server.stderr.on('data', (data) => (said += data));
  servers.push(server);
  for (const port of ports) {
    for (let deadline = performance.now() + 20000; ; await sleep(20)) {
      if (server.exitCode !== null || performance.now() > deadline) {
        const logged = existsSync(log) ? readFileSync(log, 'utf8') : '';
        const error = new Error(`${name} did not answer on port ${port}: ${said}${logged}`);
        error.portTaken = /Address already in use/.test(error.message);
        throw error;
      }
      if (await get(`http://127.0.0.1:${port}/`).then(() => true, () => false)) break;
    }
  }
  return server;
}

// What a host must send, and the page running under it.
async function assertServes(url) {
  const compressed = await get(url, true);
  const plain = await get(url, false);
  for (const [reply, gzip] of [[compressed, true], [plain, false]]) {
    const as = gzip ? 'to a client that takes gzip' : 'to one that does not';
    assert.equal(reply.status, 200, as);
    assert.equal(reply.headers['content-security-policy'], policy, `the policy ${as}`);
    assert.equal(reply.headers['cache-control'], 'no-cache', as);
    assert.equal(reply.headers['content-encoding'], gzip ? 'gzip' : undefined, as);
    if (gzip) assert.match(reply.headers.vary ?? '', /accept-encoding/i, `no Vary ${as}`);
    assert.ok((gzip ? gunzipSync(reply.body) : reply.body).equals(page), `another page ${as}`);
    // A second visit, which asks whether the page it kept is still the page: it is not sent again.
    assert.ok(reply.headers.etag, `no entity tag ${as}`);
    const again = await get(url, gzip, { 'If-None-Match': reply.headers.etag });
    assert.equal(again.status, 304, `a second visit ${as}, with ${reply.headers.etag}`);
    assert.equal(again.body.length, 0, `a body with the 304 ${as}`);
  }
  const tab = await web.open(browser, url);
  await web.untilSaid(tab, web.says.running);
  await web.frames(tab, 10);
  assert.deepEqual(await tab.problems(url), []);
  await tab.close();
}

// Debian's configuration, in `work`, its places and `changes` made in it; each change must find
// what it changes.
function copyOf(stock, changes = []) {
  const conf = join(work, stock.split('/').pop());
  rmSync(conf, { recursive: true, force: true });
  cpSync(stock, conf, { recursive: true, verbatimSymlinks: true });
  for (const [file, from, to] of changes) {
    const text = readFileSync(join(conf, file), 'utf8');
    assert.match(text, from, `Debian's ${stock}/${file} has no ${from}`);
    writeFileSync(join(conf, file), text.replace(from, to));
  }
  return conf;
}

test('nginx with the site of docs/browser.md sends the page with its policy, no-cache, and gzip with Vary, 304 to a second visit, and the page runs', async () => {
  const folder = folderOf('nginx-site', { 'index.html': page });
  for (const dir of ['log', 'temp']) mkdirSync(join(work, dir), { recursive: true });
  const log = join(work, 'log', 'error.log');
  const temp = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi']
    .map((kind) => `${kind}_temp_path ${join(work, 'temp', kind)};`).join(' ');
  const port = await onFreePorts(1, async ([port]) => {
    // Debian's own, but for its places: in this folder, not the machine's.
    const conf = copyOf('/etc/nginx', [['nginx.conf', /\/etc\/nginx\//g, `${join(work, 'nginx')}/`],
                                       ['nginx.conf', /\/var\/log\/nginx\//g, `${work}/log/`],
                                       ['nginx.conf', /^pid .*$/m, `pid ${work}/nginx.pid;`],
                                       ['nginx.conf', /^worker_processes .*$/m, 'worker_processes 1;'],
                                       ['nginx.conf', /^http \{$/m, `http { ${temp}`]]);
    for (const enabled of readdirSync(join(conf, 'sites-enabled'))) rmSync(join(conf, 'sites-enabled', enabled));
    writeFileSync(join(conf, 'sites-available', 'hello-glut'), filled(nginxSite, { port, folder }));
    symlinkSync('../sites-available/hello-glut', join(conf, 'sites-enabled', 'hello-glut'));
    await start('nginx', '/usr/sbin/nginx', ['-p', work, '-c', join(conf, 'nginx.conf'), '-e', log, '-g', 'daemon off;'],
                {}, [port], log);
    return port;
  });
  await assertServes(`http://127.0.0.1:${port}/`);
});

test('Apache with the site of docs/browser.md, and with its .htaccess, sends the page with its policy, no-cache, and gzip with Vary, 304 to a second visit, and the page runs', async () => {
  const folder = folderOf('apache-site', { 'index.html': page });
  const htaccessFolder = folderOf('apache-htaccess', { 'index.html': page, '.htaccess': filled(htaccess, {}) });
  const conf = join(work, 'apache2');
  const places = {
    APACHE_CONFDIR: conf, APACHE_STATE_DIRECTORY: join(work, 'apache-state'), APACHE_RUN_DIR: join(work, 'run'),
    APACHE_PID_FILE: join(work, 'run', 'apache2.pid'), APACHE_LOCK_DIR: join(work, 'lock'),
    APACHE_LOG_DIR: join(work, 'log'), APACHE_RUN_USER: user, APACHE_RUN_GROUP: group,
  };
  for (const dir of ['apache-state', 'run', 'lock', 'log']) mkdirSync(join(work, dir), { recursive: true });
  const [port, htaccessPort] = await onFreePorts(2, async ([port, htaccessPort]) => {
    // Debian's own, on the test's ports, without its default site.
    copyOf('/etc/apache2', [['ports.conf', /^Listen 80$/m, `Listen 127.0.0.1:${port}\nListen 127.0.0.1:${htaccessPort}`]]);
    for (const enabled of readdirSync(join(conf, 'sites-enabled'))) rmSync(join(conf, 'sites-enabled', enabled));
    writeFileSync(join(conf, 'sites-available', 'hello-glut.conf'), filled(apacheSite, { port, folder }));
    for (const [command, ...args] of apacheCommands) {
      execFileSync(`/usr/sbin/${command}`, args, { env: { ...process.env, ...places }, stdio: 'ignore' });
    }
    // A site of the host's own, whose folder's .htaccess is read as the page asks.
    writeFileSync(join(conf, 'sites-enabled', 'htaccess.conf'),
                  `<VirtualHost 127.0.0.1:${htaccessPort}>\n    DocumentRoot ${htaccessFolder}\n` +
                  `    <Directory ${htaccessFolder}>\n        Require all granted\n        AllowOverride FileInfo\n` +
                  '    </Directory>\n</VirtualHost>\n');
    await start('Apache', '/usr/sbin/apache2', ['-d', conf, '-DFOREGROUND'], places, [port, htaccessPort],
                join(work, 'log', 'error.log'));
    return [port, htaccessPort];
  });
  await assertServes(`http://127.0.0.1:${port}/`);
  await assertServes(`http://127.0.0.1:${htaccessPort}/`);
});
