// A small static server for the web build's folder (node's standard library
// only). Binds 127.0.0.1 unless told otherwise; prints the address to open.
//   node scripts/web-serve.mjs <folder> [--port N] [--host ADDR]
//        [--delay-ms N --delay-match SUBSTRING] [--missing SUBSTRING] [--log]
// The delay and missing options serve the tests: answers for paths holding
// the substring wait (a stalled server) or are 404. --log prints a line for
// each answer (status, path, bytes sent). Files carry validators, as a static
// host's do, so a browser checking its copy gets a 304 rather than the file.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const args = process.argv.slice(2);
const opt = { port: 8080, host: '127.0.0.1', delayMs: 0, delayMatch: null, missing: null, log: false };
let root = null;
for (let i = 0; i < args.length; ++i) {
  const a = args[i], v = args[i + 1];
  if (a === '--port') { opt.port = Number(v); ++i; }
  else if (a === '--host') { opt.host = v; ++i; }
  else if (a === '--delay-ms') { opt.delayMs = Number(v); ++i; }
  else if (a === '--delay-match') { opt.delayMatch = v; ++i; }
  else if (a === '--missing') { opt.missing = v; ++i; }
  else if (a === '--log') opt.log = true;
  else if (!root) root = path.resolve(a);
  else { console.error(`web-serve: unknown argument ${a}`); process.exit(2); }
}
if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
  console.error(`web-serve: ${root || '(no folder)'} holds no index.html; build it first`);
  process.exit(2);
}
if (!Number.isInteger(opt.port) || opt.port < 0 || opt.port > 65535) {
  console.error('web-serve: --port wants a number from 0 to 65535');
  process.exit(2);
}

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.ogg': 'audio/ogg', '.data': 'application/octet-stream',
};

const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://x');
  let rel = decodeURIComponent(url.pathname);
  if (rel.endsWith('/')) rel += 'index.html';
  const file = path.join(root, path.normalize(rel));
  const said = (status, bytes) => { if (opt.log) console.log(`web-serve: ${status} ${rel} ${bytes}`); };
  const notFound = () => {
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('not found\n');
    said(404, 0);
  };
  const answer = () => {
    if (!file.startsWith(root + path.sep) || (opt.missing && rel.includes(opt.missing))) return notFound();
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) return notFound();
      const tag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
      const headers = { ETag: tag, 'Last-Modified': st.mtime.toUTCString(), 'Cache-Control': 'no-cache' };
      if (req.headers['if-none-match'] === tag) {
        res.writeHead(304, headers);
        res.end();
        return said(304, 0);
      }
      res.writeHead(200, { ...headers, 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
                           'Content-Length': st.size });
      fs.createReadStream(file).pipe(res);
      said(200, st.size);
    });
  };
  if (opt.delayMs > 0 && opt.delayMatch && rel.includes(opt.delayMatch)) setTimeout(answer, opt.delayMs);
  else answer();
});
server.on('error', e => { console.error(`web-serve: ${e.message}`); process.exit(1); });
server.listen(opt.port, opt.host, () => {
  const { port } = server.address();
  const shown = opt.host.includes(':') ? `[${opt.host}]` : opt.host;
  console.log(`web-serve: serving ${root} at http://${shown}:${port}/`);
});
