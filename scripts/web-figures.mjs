// Figures of the web build in headless Chromium (software GL): time from
// opening the page to the first-play guide, the bytes fetched before it, and
// the page's frame rate and frame time p99 over 10 s on that screen. The
// bytes are the server's own count of what it sent, so the service worker's
// fetches are in it too; gzip is what a compressing host would send.
//   node scripts/web-figures.mjs [page folder]   (default build/web/page)
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import zlib from 'node:zlib';

const here = path.dirname(new URL(import.meta.url).pathname);
const require = createRequire(path.join(here, '../tests/web/package.json'));
const puppeteer = require('puppeteer-core');
const pageDir = path.resolve(process.argv[2] || path.join(here, '../build/web/page'));
const sleep = ms => new Promise(r => setTimeout(r, ms));

const server = spawn(process.execPath, [path.join(here, 'web-serve.mjs'), pageDir, '--port', '0', '--log']);
const sent = [];
let before = null;  // what was sent up to the guide
const url = await new Promise(r => server.stdout.on('data', d => {
  const m = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(String(d));
  if (m) r(m[1]);
  for (const [, file, n] of String(d).matchAll(/^web-serve: 200 (\S+) (\d+)$/gm)) sent.push([file, Number(n)]);
}));
const args = ['--headless=new', '--disable-gpu', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
if (process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
const page = await browser.newPage();
await page.setViewport({ width: 540, height: 1080, hasTouch: true, isMobile: true });
const started = Date.now();
await page.goto(`${url}?arg=--trace&arg=/tmp/t.jsonl`);
await page.waitForFunction(() => {
  try { Module._fflush(0); return FS.readFile('/tmp/t.jsonl', { encoding: 'utf8' }).includes('"GuidePanel","op":"open"'); }
  catch (e) { return false; }
}, { timeout: 120000, polling: 100 });
const toGuide = (Date.now() - started) / 1000;
before = sent.slice();
const frames = await page.evaluate(() => new Promise(resolve => {
  const times = [];
  let last = performance.now();
  const end = last + 10000;
  function tick(now) {
    times.push(now - last);
    last = now;
    if (now < end) requestAnimationFrame(tick); else resolve(times);
  }
  requestAnimationFrame(tick);
}));
await browser.close();
server.kill();
frames.sort((a, b) => a - b);
const p99 = frames[Math.floor(frames.length * 0.99)];
const fps = frames.length / (frames.reduce((a, b) => a + b, 0) / 1000);
const gz = f => zlib.gzipSync(fs.readFileSync(path.join(pageDir, f))).length;
const mb = n => (n / 1e6).toFixed(2) + ' MB';
console.log(`time to the first-play guide: ${toGuide.toFixed(2)} s`);
const sum = list => list.reduce((a, [, n]) => a + n, 0);
const gzSum = list => list.reduce((a, [f]) => a + gz(f.slice(1)), 0);
const content = before.filter(([f]) => f.startsWith('/content/'));
console.log(`fetched before it: ${mb(sum(before))}, gzip ${mb(gzSum(before))} in ${before.length} files ` +
            `(gzip: .wasm ${mb(gz('index.wasm'))}, .js ${mb(gz('index.js'))}, .data ${mb(gz('index.data'))}; ` +
            `content ${mb(gzSum(content))}: ${content.map(([f]) => f.slice(9)).join(' ')})`);
console.log(`on the guide, frame rate: ${fps.toFixed(1)} fps, frame time p99: ${p99.toFixed(1)} ms (${frames.length} frames)`);
