// The web build's figures beside the desktop build's, for a new player's first
// song played by --autoplay: time from the start to the first-play guide, the
// first download (web only), frame rate and frame time p99 during the song,
// and the A/V drift (|drift_ms| of the trace's sync lines, median and p99).
//   node scripts/web-figures.mjs [page folder] [--native CATGAME]
// Web: headless Chromium with software GL, the page served from 127.0.0.1, the
// song started by a two-finger touch slide. Desktop: catgame in a 540x1080
// window under xvfb-run with SDL's dummy audio driver; a small preloaded
// library notes when each frame starts (the window polls its events first
// thing in a frame), as the game keeps no wall-clock frame times of its own.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import zlib from 'node:zlib';

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.join(here, '..');
const argv = process.argv.slice(2);
const option = name => {
  const i = argv.indexOf(name);
  return i < 0 ? undefined : argv.splice(i, 2)[1];
};
const nativeArg = option('--native');
const pageDir = path.resolve(argv[0] || path.join(root, 'build/web/page'));
const native = nativeArg ? path.resolve(nativeArg)
  : ['build/release', 'build/dev'].map(b => path.join(root, b, 'src/app/catgame')).find(f => fs.existsSync(f));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'whisker-beat-figures-'));
const sleep = ms => new Promise(r => setTimeout(r, ms));
const traceLines = text => text.split('\n').filter(Boolean).map(l => JSON.parse(l));
const panelFrame = (lines, name) => lines.find(l => l.kind === 'panel' && l.panel === name && l.op === 'open');

// Where the run's guide, song and results opened (their trace lines).
function songPanels(lines, build) {
  const found = ['GuidePanel', 'PlayingPanel', 'SettlementPanel'].map(n => panelFrame(lines, n));
  if (found.includes(undefined)) throw new Error(`${build}: the run did not reach the results`);
  return found;
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}

// The figures shared by both builds, from the run's trace and the frame
// intervals of the song (ms).
function songFigures(lines, intervals) {
  const drift = lines.filter(l => l.kind === 'sync').map(l => Math.abs(l.drift_ms));
  return {
    fps: intervals.length / (intervals.reduce((a, b) => a + b, 0) / 1000),
    p99: percentile(intervals, 0.99),
    frames: intervals.length,
    driftMedian: percentile(drift, 0.5),
    driftP99: percentile(drift, 0.99),
    syncLines: drift.length,
  };
}

async function webFigures() {
  const require = createRequire(path.join(root, 'tests/web/package.json'));
  const puppeteer = require('puppeteer-core');
  // The first download is the server's own count of what it sent, so the
  // service worker's fetches are in it too.
  const server = spawn(process.execPath, [path.join(here, 'web-serve.mjs'), pageDir, '--port', '0', '--log']);
  const sent = [];
  let pending = '';
  const url = await new Promise((resolve, reject) => {
    server.stdout.on('data', d => {
      const lines = (pending + d).split('\n');
      pending = lines.pop();
      for (const line of lines) {
        const m = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(line) || [];
        if (m[1]) resolve(m[1]);
        const [, file, n] = /^web-serve: 200 (\S+) (\d+)$/.exec(line) || [];
        if (file) sent.push({ file, raw: Number(n) });
      }
    });
    server.on('exit', code => reject(new Error(`web-serve exited ${code}`)));
  });
  const args = ['--headless=new', '--disable-gpu', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args,
                                           userDataDir: path.join(work, 'chromium') });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 540, height: 1080, hasTouch: true, isMobile: true });
    const tracePath = '/tmp/figures.jsonl';
    const trace = async () => traceLines(await page.evaluate(p => {
      try { Module._fflush(0); return FS.readFile(p, { encoding: 'utf8' }); } catch (e) { return ''; }
    }, tracePath));
    const waitPanel = async (name, seconds, everyMs = 100) => {
      for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(everyMs))
        if (panelFrame(await trace(), name)) return;
      throw new Error(`web: no ${name} after ${seconds} s`);
    };
    // The time of every animation frame (ms from opening the page) beside the
    // count of the game's frames run by then, as the trace counts them.
    await page.evaluateOnNewDocument(() => {
      window.figureFrames = [];
      requestAnimationFrame(function tick(now) {
        if (typeof Browser !== 'undefined' && Browser.mainLoop.currentFrameNumber)
          window.figureFrames.push([Browser.mainLoop.currentFrameNumber, now]);
        requestAnimationFrame(tick);
      });
    });
    await page.goto(`${url}?arg=--trace&arg=${tracePath}&arg=--autoplay`);
    await waitPanel('GuidePanel', 120);
    // gzip: what a compressing host would send.
    const download = sent.map(d => ({ ...d, gz: zlib.gzipSync(fs.readFileSync(path.join(pageDir, d.file))).length }));

    // Both thumbs slide up together below the guide's card: the first song starts.
    const cdp = await page.createCDPSession();
    const fingers = dy => [135, 405].map((x, id) => ({ x, y: 864 - dy, id }));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(0) });
    for (let dy = 10; dy <= 60; dy += 10) {
      await sleep(35);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(dy) });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await waitPanel('PlayingPanel', 30);
    // Looked at once a second only, so the looking costs the song's frames little.
    await waitPanel('SettlementPanel', 300, 1000);
    const lines = await trace();
    const frames = await page.evaluate(() => window.figureFrames);
    const [guide, playing, results] = songPanels(lines, 'web');
    const song = frames.filter(([n]) => n > playing.frame && n <= results.frame + 1);
    // The frame count is emscripten's own (a global of a page built without MODULARIZE).
    if (song.length < 2) throw new Error('web: the page noted no frames of the song');
    const intervals = song.slice(1).map(([, t], i) => t - song[i][1]);
    const toGuide = frames.find(([n]) => n > guide.frame)[1] / 1000;
    return { toGuide, download, ...songFigures(lines, intervals) };
  } finally {
    await browser.close();
    server.kill();
  }
}

const kFrameStartsShim = `
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static FILE* out;
static int between = 1;
static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}
__attribute__((constructor)) static void open_out(void) {
    const char* p = getenv("FIGURES_FRAME_STARTS");
    if (p && (out = fopen(p, "w"))) fprintf(out, "%.6f\\n", now());
}
int SDL_PollEvent(void* e) {
    static int (*real)(void*);
    if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    if (between && out) fprintf(out, "%.6f\\n", now());
    int r = real(e);
    between = r == 0;
    return r;
}
`;

async function desktopFigures() {
  fs.writeFileSync(path.join(work, 'starts.c'), kFrameStartsShim);
  const shim = path.join(work, 'starts.so');
  execFileSync('cc', ['-O2', '-shared', '-fPIC', '-o', shim, path.join(work, 'starts.c'), '-ldl']);
  const script = path.join(work, 'song.json');
  fs.writeFileSync(script, JSON.stringify([
    { waitPanel: 'GuidePanel' }, { wait: 0.5 }, { gesture: 'start' },
    { waitPanel: 'SettlementPanel' }, { quit: true },
  ]));
  const [starts, tracePath, data] = ['starts.txt', 'trace.jsonl', 'data'].map(f => path.join(work, f));
  fs.mkdirSync(data);
  const run = spawn('xvfb-run', ['-a', '-s', '-screen 0 1280x1280x24', 'env', `LD_PRELOAD=${shim}`,
                                 `FIGURES_FRAME_STARTS=${starts}`, native, '--window', '540x1080', '--autoplay',
                                 '--trace', tracePath, '--data-dir', data, '--script', script, '--seconds', '300'],
                    { stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  const code = await new Promise((resolve, reject) => run.on('exit', resolve).on('error', reject));
  if (code !== 0) throw new Error(`desktop: catgame exited ${code}`);
  // The first line is the process start; then line k + 1 is the start of frame k.
  const t = fs.readFileSync(starts, 'utf8').split('\n').filter(Boolean).map(Number);
  const lines = traceLines(fs.readFileSync(tracePath, 'utf8'));
  const at = frame => t[frame + 1];
  const [guide, playing, results] = songPanels(lines, 'desktop');
  if (t.length <= results.frame + 1) throw new Error(`desktop: ${t.length} frame starts noted; is SDL2 linked dynamically?`);
  const intervals = [];
  for (let f = playing.frame; f < results.frame; ++f) intervals.push((at(f + 1) - at(f)) * 1000);
  return { toGuide: at(guide.frame) - t[0], ...songFigures(lines, intervals) };
}

const mb = n => (n / 1e6).toFixed(2) + ' MB';
try {
  const load = os.loadavg()[0].toFixed(1);
  const web = await webFigures();
  const desktop = native ? await desktopFigures() : null;
  const raw = web.download.reduce((a, d) => a + d.raw, 0), gz = web.download.reduce((a, d) => a + d.gz, 0);
  const bigger = web.download.filter(d => d.gz > 50000).sort((a, b) => b.gz - a.gz)
    .map(d => `${d.file.slice(1)} ${mb(d.gz)}`).join(', ');
  const rows = [
    ['time from the start to the first-play guide', w => `${w.toGuide.toFixed(2)} s`],
    ['frame rate during the song', w => `${w.fps.toFixed(1)} fps`],
    ['frame time p99 during the song', w => `${w.p99.toFixed(1)} ms`],
    ['A/V drift during the song, median / p99 of \\|drift\\|', w => `${w.driftMedian.toFixed(1)} / ${w.driftP99.toFixed(1)} ms`],
  ];
  console.log('| | web (headless Chromium, software GL) | desktop (window under Xvfb, dummy audio) |');
  console.log('|---|---|---|');
  for (const [name, show] of rows) console.log(`| ${name} | ${show(web)} | ${desktop ? show(desktop) : 'no catgame built'} |`);
  const content = web.download.filter(d => d.file.startsWith('/content/')).map(d => d.file.slice(9)).join(' ');
  console.log(`| first download, before the guide | ${mb(raw)}, gzip ${mb(gz)} in ${web.download.length} files ` +
              `(gzip: ${bigger}; content: ${content || 'none'}) | - |`);
  console.log(`${os.cpus().length} cores, load ${load} at the start`);
  for (const [name, f] of [['web', web], ['desktop', desktop]])
    if (f) console.log(`${name}: ${f.frames} frames and ${f.syncLines} sync lines over the song`);
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
