// SPDX-License-Identifier: MIT
// Serves a folder on 127.0.0.1, as a host would serve the browser build's site/, with the policy
// that the build wrote beside a page (index.html.csp) as its Content-Security-Policy; or says how
// big each of its files is as it sends them.
//   node serve.mjs [FOLDER] [PORT]   (default: build-web/site beside this folder, any free port)
//   node serve.mjs --sizes FOLDER
// Its own, not a static-file package's: what it serves is a few files, and the tests need it to
// put their probe and another policy in a page.
import { createHash } from 'node:crypto';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, isAbsolute, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import Negotiator from 'negotiator';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// The decoded path that a request asks for, or null when it cannot be read as one.
function requestedPath(target) {
  const raw = target.split(/[?#]/, 1)[0];
  if (!raw.startsWith('/')) return null;
  try {
    const path = decodeURIComponent(raw);
    return path.includes('\0') ? null : path;
  } catch {
    return null; // a malformed escape
  }
}

// The regular file inside `root` that `path` names, or null.
function fileFor(root, path) {
  const file = join(root, path.endsWith('/') ? `${path}index.html` : path);
  const inside = relative(root, file);
  if (inside.startsWith('..') || isAbsolute(inside)) return null;
  return existsSync(file) && statSync(file).isFile() ? file : null;
}

// The Content-Security-Policy header for a page: `policy`, where the tests give one in place of
// the page's own (FILE.csp), with the hash of the script that a test put in it let in as well.
function policyFor(site, file) {
  const own = existsSync(`${file}.csp`) ? readFileSync(`${file}.csp`, 'utf8').trim() : null;
  const policy = site.policy ?? own;
  if (policy === null || !site.inject) return policy;
  const hash = `'sha256-${createHash('sha256').update(site.inject).digest('base64')}'`;
  const directives = policy.split(';').map((directive) => directive.trim()).filter(Boolean);
  const scripts = directives.findIndex((directive) => /^script-src\s/i.test(directive));
  if (scripts !== -1) {
    directives[scripts] += ` ${hash}`;
  } else { // scripts fall back to default-src, and to it they still do but for this one
    const fallback = directives.find((directive) => /^default-src\s/i.test(directive));
    directives.push(`script-src ${fallback ? fallback.replace(/^default-src\s+/i, '') : '*'} ${hash}`);
  }
  return directives.join('; ');
}

// A file's content in gzip, made when a client first takes it and kept while the content, by
// its entity tag, stays the same: one for each file.
const gzipped = new Map();
const gzip = (content) => gzipSync(content, { level: 9 });
function gzipOf(file, tag, content) {
  if (gzipped.get(file)?.tag !== tag) gzipped.set(file, { tag, gzip: gzip(content) });
  return gzipped.get(file).gzip;
}

// Every request gets an answer: 405 for a method other than GET or HEAD, 400 for a path that is
// no path, 404 for anything that is not a file in the folder, else the file, in gzip where the
// client takes it. The page keeps its name from one release to the next, so a client may keep
// it, but asks each time whether it is still the same (no-cache, with an entity tag): 304 if so.
// `site.inject`, when the tests set it, is a script put at the top of every page's head; a page
// goes with its policy (policyFor).
function answer(site, request, response) {
  const { root } = site;
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return { path: request.url, status: 405, file: null };
  }
  const path = requestedPath(request.url);
  if (path === null) {
    response.writeHead(400).end();
    return { path: request.url, status: 400, file: null };
  }
  const file = fileFor(root, path);
  if (file === null) {
    response.writeHead(404).end();
    return { path, status: 404, file: null };
  }
  const type = types[extname(file)] ?? 'application/octet-stream';
  let content = readFileSync(file);
  if (site.inject && type === 'text/html') {
    content = Buffer.from(content.toString('utf8').replace('<head>', () => `<head><script>${site.inject}</script>`));
  }
  // Of the policy too: a client that kept the page under another must not keep that one.
  const policy = type === 'text/html' ? policyFor(site, file) : null;
  const tag = `"${createHash('sha256').update(content).update(policy ?? '').digest('hex').slice(0, 32)}"`;
  const headers = { 'Cache-Control': 'no-cache', 'ETag': tag, 'Vary': 'Accept-Encoding' };
  if (policy) headers['Content-Security-Policy'] = policy;
  const known = (request.headers['if-none-match'] ?? '').split(',').map((t) => t.trim().replace(/^W\//, ''));
  if (known.includes(tag) || known.includes('*')) {
    response.writeHead(304, headers).end();
    return { path, status: 304, file };
  }
  const compressed = new Negotiator(request).encoding(['gzip']) === 'gzip';
  const body = compressed ? gzipOf(file, tag, content) : content;
  response.writeHead(200, {
    ...headers, 'Content-Type': type, 'Content-Length': body.length,
    ...(compressed ? { 'Content-Encoding': 'gzip' } : {}),
  });
  response.end(request.method === 'HEAD' ? undefined : body);
  return { path, status: 200, file };
}

// Starts serving `folder`, which must hold the built page. `served` lists every request: its
// path, its status and the file behind it; setting `inject` puts a script in its pages (for a
// browser that can run none of the tests' own before the page's), and setting `policy` sends
// that policy with them in place of their own (null: their own again). Fails with a message
// meant for the user.
export async function serve(folder, port = 0) {
  const root = resolve(folder);
  if (!existsSync(join(root, 'index.html'))) {
    throw new Error(`${folder} holds no index.html: build the page first ` +
                    '(cmake --preset web && cmake --build --preset web)');
  }
  const served = [];
  const site = { root, inject: null, policy: null };
  const server = createServer((request, response) => served.push(answer(site, request, response)));
  await new Promise((ready, failed) => {
    server.once('error', (error) => {
      const inUse = error.code === 'EADDRINUSE';
      failed(new Error(inUse ? `port ${port} is in use: stop what uses it, or give another port`
                             : `cannot listen on port ${port}: ${error.message}`));
    });
    server.listen(port, '127.0.0.1', ready);
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    url, served,
    set inject(script) { site.inject = script; },
    set policy(policy) { site.policy = policy; },
    close: () => new Promise((closed) => server.close(closed)),
  };
}

// Each file of `folder` that a request can name: how many bytes it is, and in gzip.
export function sizes(folder) {
  return readdirSync(folder, { withFileTypes: true }).filter((entry) => entry.isFile()).map(({ name }) => {
    const content = readFileSync(join(folder, name));
    return { name, bytes: content.length, gzip: gzip(content).length };
  });
}

const run = process.argv[1] === fileURLToPath(import.meta.url);
if (run && process.argv[2] === '--sizes') {
  for (const { name, bytes, gzip: gzipped } of sizes(process.argv[3])) {
    console.log(`${name}: ${bytes} bytes, ${gzipped} in gzip as web/serve.mjs sends it`);
  }
} else if (run) {
  const folder = process.argv[2] ?? fileURLToPath(new URL('../build-web/site', import.meta.url));
  const port = Number(process.argv[3] ?? 0);
  try {
    if (!Number.isInteger(port) || port < 0 || port > 65535) {
      throw new Error(`'${process.argv[3]}' is no port: give a number from 0 to 65535`);
    }
    const { url } = await serve(folder, port);
    console.log(`hello-glut in a browser: ${url}  (Ctrl+C stops the server)`);
  } catch (error) {
    console.error(`serve: ${error.message}`);
    process.exit(1);
  }
}
