// Figures of the web build in headless Chromium (software GL): time from
// opening the page to the first-play guide, the bytes fetched before it, and
// the page's frame rate and frame time p99 over 10 s on that screen.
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

const server = spawn(process.execPath, [path.join(here, 'web-serve.mjs'), pageDir, '--port', '0']);
const url = await new Promise(r => server.stdout.on('data', d => {
  const m = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(String(d));
  if (m) r(m[1]);
}));
const args = ['--headless=new', '--disable-gpu', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
if (process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
const page = await browser.newPage();
await page.setViewport({ width: 540, height: 1080, hasTouch: true, isMobile: true });
let bytes = 0;
page.on('response', async r => { try { bytes += (await r.buffer()).length; } catch (e) {} });
const started = Date.now();
await page.goto(`${url}?arg=--trace&arg=/tmp/t.jsonl`);
await page.waitForFunction(() => {
  try { Module._fflush(0); return FS.readFile('/tmp/t.jsonl', { encoding: 'utf8' }).includes('"GuidePanel","op":"open"'); }
  catch (e) { return false; }
}, { timeout: 120000, polling: 100 });
const toGuide = (Date.now() - started) / 1000;
const fetchedBeforeGuide = bytes;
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
console.log(`fetched before it: ${mb(fetchedBeforeGuide)} (gzip: .wasm ${mb(gz('index.wasm'))}, .js ${mb(gz('index.js'))}, .data ${mb(gz('index.data'))})`);
console.log(`on the guide, frame rate: ${fps.toFixed(1)} fps, frame time p99: ${p99.toFixed(1)} ms (${frames.length} frames)`);
