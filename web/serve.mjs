// Serves a folder on 127.0.0.1, as any static file server would serve the browser build.
//   node serve.mjs [FOLDER] [PORT]   (default: build-web beside this folder, any free port)
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// `served` lists every path asked for, with its status and the file behind it.
export async function serve(folder, port = 0) {
  const root = resolve(folder);
  const served = [];
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(root, path.endsWith('/') ? `${path}index.html` : path);
    const found = file.startsWith(root) && existsSync(file) && statSync(file).isFile();
    served.push({ path, status: found ? 200 : 404, file });
    if (!found) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  await new Promise((ready) => server.listen(port, '127.0.0.1', ready));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { url, served, close: () => new Promise((closed) => server.close(closed)) };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] ?? fileURLToPath(new URL('../build-web', import.meta.url));
  const { url } = await serve(folder, Number(process.argv[3] ?? 0));
  console.log(`hello-glut in a browser: ${url}  (Ctrl+C stops the server)`);
}
