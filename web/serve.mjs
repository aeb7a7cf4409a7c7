// SPDX-License-Identifier: MIT
// Serves a folder on 127.0.0.1, as a host would serve the browser build's site/, with the policy
// that the build wrote beside a page (index.html.csp) as its Content-Security-Policy; or says how
// big each of its files is as it sends them.
//   node serve.mjs [FOLDER] [PORT]   (default: build-web/site beside this folder, any free port)
//   node serve.mjs --sizes FOLDER
// The files are served by send and compressed by compression, express's own (pinned in
// package-lock.json). Around them, only what they leave to their user: the policy, what a link
// may reach, the request's form and method, the answers' pages, and for the tests a script put in
// the pages and another policy.
import { createHash } from 'node:crypto';
import { accessSync, constants, cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, STATUS_CODES } from 'node:http';
import { tmpdir } from 'node:os';
import { join, normalize, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import compression from 'compression';
import Negotiator from 'negotiator';
import send from 'send';

// Every answer but a file's is a short page of its own, which loads nothing.
function pageOf(status, more = {}) {
  const words = `${status} ${STATUS_CODES[status]}`;
  const body = `<!doctype html>\n<html lang="en"><meta charset="utf-8"><title>${words}</title><p>${words}</p></html>\n`;
  const headers = { 'Content-Type': 'text/html; charset=utf-8', 'Content-Length': Buffer.byteLength(body),
                    'Content-Security-Policy': "default-src 'none'", 'X-Content-Type-Options': 'nosniff', ...more };
  return { words, body, headers };
}
function refuse(response, status, more = {}) {
  const { body, headers } = pageOf(status, more);
  for (const name of response.getHeaderNames()) response.removeHeader(name); // a file's, begun
  response.writeHead(status, headers).end(body);
}
// The same, written on the connection, where Node.js has no response to write it with: for a
// request it could not read, or one for a tunnel (CONNECT).
function refuseRaw(socket, status, more = {}) {
  if (!socket.writable) return socket.destroy();
  const { words, body, headers } = pageOf(status, { ...more, Connection: 'close' });
  socket.end(`HTTP/1.1 ${words}\r\n${Object.entries(headers).map(([name, value]) => `${name}: ${value}\r\n`).join('')}\r\n${body}`);
}

// The path that the request's target names, in its origin form (/index.html) or its absolute
// form (http://host/index.html), which a server must take as well (RFC 9112, 3.2.2); else null.
function targetPath(target) {
  if (target.startsWith('/')) return target.split('?', 1)[0];
  if (!/^https?:\/\//i.test(target)) return null;
  try {
    return new URL(target).pathname;
  } catch {
    return null;
  }
}

// The file that send would serve for `path` in `root`, as it finds it (decoded, normalised, the
// index of a folder), through every link: null where there is none, or where send refuses it.
function realFile(root, path) {
  let decoded;
  try {
    decoded = decodeURIComponent(path);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const file = join(root, normalize(`.${sep}${decoded}`), decoded.endsWith('/') ? 'index.html' : '');
  try {
    return realpathSync(file);
  } catch (error) {
    if (error.code === 'EACCES') throw error;
    return null;
  }
}

// The policy of a page: `site.policy`, where the tests give one in place of the page's own
// (FILE.csp), with the hash of the script that a test put in it let in as well.
function policyFor(site, file) {
  if (!file.endsWith('.html')) return null;
  let own = null;
  try {
    own = readFileSync(`${file}.csp`, 'utf8').trim();
  } catch (error) {
    if (error.code !== 'ENOENT') throw error;
  }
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

// gzip alone, the coding the page's size is held to and that Debian's servers send, at its best.
const compress = compression({ level: 9, threshold: 0 });
const gzip = (content) => gzipSync(content, { level: 9 });

// Every request gets an answer: 405 for a method other than GET or HEAD, 400 for a target that
// is no path, 404 for anything that is not a file in the folder, a link out of it too, and 403
// for one that cannot be read; else the file, in gzip where the client takes it. The page keeps
// its name from one release to the next, so a client may keep it, but asks each time whether it
// is still the same (no-cache, with an entity tag of the file and its policy): 304 if so.
function answer(site, request, response, done) {
  if (request.method !== 'GET' && request.method !== 'HEAD') return refuse(response, 405, { Allow: 'GET, HEAD' });
  const path = targetPath(request.url);
  if (path === null) return refuse(response, 400);
  const root = site.served;
  let file, policy;
  try {
    file = realFile(root, path);
    if (file !== null && file !== root && !file.startsWith(`${root}${sep}`)) return refuse(response, 404);
    policy = file === null ? null : policyFor(site, file);
  } catch {
    return refuse(response, 403);
  }
  const accepts = new Negotiator(request).encoding(['gzip']) === 'gzip';
  compress({ method: request.method, headers: { 'accept-encoding': accepts ? 'gzip' : 'identity' } }, response, () => {
    send(request, path, { root, index: ['index.html'], acceptRanges: false, cacheControl: false, etag: false, lastModified: false })
      .on('headers', (_, served, stat) => {
        const tag = createHash('sha256').update(`${stat.size} ${stat.mtimeMs} ${stat.ino} ${policy}`).digest('hex').slice(0, 32);
        response.setHeader('Cache-Control', 'no-cache');
        response.setHeader('ETag', `W/"${tag}"`); // weak: the same for the file and its gzip
        response.setHeader('Vary', 'Accept-Encoding');
        if (policy) response.setHeader('Content-Security-Policy', policy);
        done(served);
      })
      .on('directory', () => refuse(response, 404))
      .on('error', (error) => refuse(response, ['EACCES', 'EPERM'].includes(error.code) ? 403 : error.status ?? 500))
      .pipe(response);
  });
}

// A copy of the folder, of what can be read in it, with `script` at the top of the head of each
// page, for the tests.
function injected(root, script) {
  const copy = mkdtempSync(join(tmpdir(), 'hello-glut-served-'));
  const readable = (path) => {
    try {
      accessSync(path, constants.R_OK);
      return true;
    } catch {
      return false;
    }
  };
  cpSync(root, copy, { recursive: true, filter: readable });
  for (const name of readdirSync(copy).filter((entry) => entry.endsWith('.html'))) {
    const page = readFileSync(join(copy, name), 'utf8');
    writeFileSync(join(copy, name), page.replace('<head>', () => `<head><script>${script}</script>`));
  }
  return realpathSync(copy);
}

// Starts serving `folder`, which must hold the built page, on `port` (0: any free one). With
// `record`, for the tests, `served` lists every request: its path, its status and the file
// behind it. Setting `inject` puts a script in its pages (for a browser that can run none of the
// tests' own before the page's), and setting `policy` sends that policy with them in place of
// their own (null: their own again). Fails with a message meant for the user.
export async function serve(folder, { port = 0, record = false } = {}) {
  if (!existsSync(join(folder, 'index.html'))) {
    throw new Error(`${folder} holds no index.html: build the page first ` +
                    '(cmake --preset web && cmake --build --preset web)');
  }
  const root = realpathSync(resolve(folder));
  const site = { root, served: root, copy: null, inject: null, policy: null };
  const served = [];
  const server = createServer((request, response) => {
    let file = null;
    if (record) response.on('finish', () => served.push({ path: request.url, status: response.statusCode, file }));
    // The folder's own file, where a copy of it was served.
    answer(site, request, response, (sent) => (file = site.copy ? join(root, relative(site.copy, sent)) : sent));
  });
  // A tunnel is no request for a file: refused, where Node.js would drop the connection.
  server.on('connect', (request, socket) => refuseRaw(socket, 405, { Allow: 'GET, HEAD' }));
  server.on('clientError', (error, socket) =>
    refuseRaw(socket, { HPE_HEADER_OVERFLOW: 431, ERR_HTTP_REQUEST_TIMEOUT: 408 }[error.code] ?? 400));
  await new Promise((ready, failed) => {
    server.once('error', (error) => {
      const inUse = error.code === 'EADDRINUSE';
      failed(new Error(inUse ? `port ${port} is in use: stop what uses it, or give another port`
                             : `cannot listen on port ${port}: ${error.message}`));
    });
    server.listen(port, '127.0.0.1', ready);
  });
  const forget = () => {
    if (site.copy) rmSync(site.copy, { recursive: true, force: true });
    site.copy = null;
    site.served = root;
  };
  return {
    url: `http://127.0.0.1:${server.address().port}/`, served,
    set inject(script) {
      forget();
      site.inject = script;
      if (script) site.served = site.copy = injected(root, script);
    },
    set policy(policy) { site.policy = policy; },
    close: () => new Promise((closed) => {
      forget();
      server.close(closed);
      server.closeAllConnections();
    }),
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
  const port = process.argv[3] ?? '0';
  try {
    if (!/^[0-9]+$/.test(port) || Number(port) > 65535) {
      throw new Error(`'${port}' is no port: give a decimal number from 0 to 65535`);
    }
    const { url } = await serve(folder, { port: Number(port) });
    console.log(`hello-glut in a browser: ${url}  (Ctrl+C stops the server)`);
  } catch (error) {
    console.error(`serve: ${error.message}`);
    process.exit(1);
  }
}
