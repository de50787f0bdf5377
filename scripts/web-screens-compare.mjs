// Takes the screens of scripts/screens.sh from the native build and from the
// web build in headless Chromium (served from 127.0.0.1), compares each pair
// pixel by pixel and prints the share of differing pixels per screen. A pixel
// differs when one of its channels is more than TOLERANCE (of 255) apart:
// anti-aliasing noise stays under it. Fails when a screen differs in more
// than 1 % of its pixels, or could not be taken on one side.
//   node scripts/web-screens-compare.mjs <web page dir> <native build dir> <out dir>
// Both sides run the same walk, save and options with --seed 1 in a 540x1080
// window. SCREENS_ONLY picks walks by pattern as in screens.sh; WEB_SCREENS_JOBS
// how many run in the browser at once (default 4). <out dir> gets native/,
// web/ and diff/ (differing pixels in red over a dimmed native screen);
// SCREENS_NATIVE_DIR reuses the native screens screens.sh wrote there before.
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { launchChromium, servePage } from '../tests/web/chromium.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

const kTolerance = 24;
const kLimitPercent = 1;
const kWidth = 540, kHeight = 1080;
const kWalkSeconds = 90;

const [pageDir, nativeDir, outDir] = process.argv.slice(2);
if (!pageDir || !nativeDir || !outDir) {
  console.error('usage: web-screens-compare.mjs <web page dir> <native build dir> <out dir>');
  process.exit(2);
}
const dirs = Object.fromEntries(['native', 'web', 'diff'].map(d => [d, path.join(outDir, d)]));
for (const d of Object.values(dirs)) fs.mkdirSync(d, { recursive: true });

// The walks, as screens.sh lists them.
const walkDir = path.join(root, 'tools/scripts/screens');
const globToRegex = g => new RegExp('^' + g.replace(/[.+^${}()|\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.') + '$');
const only = process.env.SCREENS_ONLY ? globToRegex(process.env.SCREENS_ONLY) : null;
const walks = fs.readdirSync(walkDir).filter(f => f.endsWith('.json') && !f.endsWith('.save.json'))
  .map(f => f.slice(0, -5)).filter(n => !only || only.test(n)).sort();
if (!walks.length) {
  console.error('screens compare: no walks match');
  process.exit(1);
}

function run(command, args, env) {
  return new Promise(resolve => {
    const child = spawn(command, args, { cwd: root, env: { ...process.env, ...env }, stdio: ['ignore', 'inherit', 'inherit'] });
    child.on('exit', code => resolve(code));
  });
}

// In the page: bytes as base64, in pieces small enough for apply().
function defineToBase64() {
  window.toBase64 = bytes => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  };
}

const started = Date.now();
const seconds = () => ((Date.now() - started) / 1000).toFixed(0);

// The native side: screens.sh itself, on the native build, unless
// SCREENS_NATIVE_DIR names a folder it already wrote.
if (process.env.SCREENS_NATIVE_DIR) {
  dirs.native = path.resolve(process.env.SCREENS_NATIVE_DIR);
} else {
  const code = await run('bash', [path.join(root, 'scripts/screens.sh'), dirs.native],
                         { CATGAME_BUILD_DIR: path.resolve(nativeDir) });
  if (code !== 0) console.log(`screens compare: screens.sh exited ${code} (its failed walks are listed above)`);
  console.log(`screens compare: native screens taken (${seconds()} s)`);
}

// The web side: each walk in a page of its own browser context (its own save
// lock and IndexedDB), with the walk, its save and the key card already seen
// written into a folder of the page's memory file system before main starts.
function walkFiles(name) {
  const files = { 'desktop_keys_shown': '1\n', 'walk.json': fs.readFileSync(path.join(walkDir, `${name}.json`), 'utf8') };
  const save = path.join(walkDir, `${name}.save.json`);
  if (fs.existsSync(save)) files['VantleGame.json'] = fs.readFileSync(save, 'utf8');
  const extra = [];
  const argsFile = path.join(walkDir, `${name}.args`);
  if (fs.existsSync(argsFile))
    for (const line of fs.readFileSync(argsFile, 'utf8').split('\n')) if (line) extra.push(line);
  return { files, extra };
}

// Runs in the page before its own scripts: the page's `var Module = {...}`
// goes through this setter, which adds a preRun writing the walk's files.
function installWalkFiles(dir, files) {
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: m => {
      module = m;
      m.preRun = [].concat(m.preRun || [], () => {
        FS.mkdirTree(dir);
        for (const [name, text] of Object.entries(files)) FS.writeFile(`${dir}/${name}`, text);
      });
    },
  });
}

const kWalkDir = '/walk';
async function webShot(browser, url, name) {
  const { files, extra } = walkFiles(name);
  const log = [];
  let context;
  try {
    context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: kWidth, height: kHeight, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
    page.on('console', m => log.push(m.text()));
    page.on('pageerror', e => log.push(`page error: ${e.message}`));
    await page.evaluateOnNewDocument(installWalkFiles, kWalkDir, files);
    await page.evaluateOnNewDocument(defineToBase64);
    const args = ['--data-dir', kWalkDir, '--seed', '1', '--script', `${kWalkDir}/walk.json`,
                  '--screenshot', `${kWalkDir}/shot.png`, ...extra];
    await page.goto(`${url}?${args.map(a => 'arg=' + encodeURIComponent(a)).join('&')}`);
    const end = Date.now() + kWalkSeconds * 1000;
    // The game writes the picture in one frame, as it quits.
    for (;;) {
      const state = await page.evaluate(p => window.catgameFailed ||
        (typeof FS !== 'undefined' && FS.analyzePath(p).exists ? 'shot' : ''), `${kWalkDir}/shot.png`).catch(() => '');
      if (state === 'shot') break;
      if (state) throw new Error(state);
      if (Date.now() > end) throw new Error(`no screenshot after ${kWalkSeconds} s`);
      await new Promise(r => setTimeout(r, 250));
    }
    const base64 = await page.evaluate(p => toBase64(FS.readFile(p)), `${kWalkDir}/shot.png`);
    fs.writeFileSync(path.join(dirs.web, `${name}.png`), Buffer.from(base64, 'base64'));
    return null;
  } catch (e) {
    const tail = log.slice(-8).map(l => `    ${l}`).join('\n');
    return `${e.message}${tail ? '; the page\'s last lines:\n' + tail : ''}`;
  } finally {
    await context?.close().catch(() => {});
  }
}

// Both PNGs decoded by the browser; the share of pixels with a channel more
// than the tolerance apart, and a picture of where they are.
async function compare(page, name) {
  const read = f => fs.existsSync(f) ? fs.readFileSync(f).toString('base64') : null;
  const native = read(path.join(dirs.native, `${name}.png`)), web = read(path.join(dirs.web, `${name}.png`));
  if (!native || !web) return { missing: !native ? 'native' : 'web' };
  const r = await page.evaluate(async (a, b, tolerance) => {
    const decode = async b64 => {
      const blob = await (await fetch(`data:image/png;base64,${b64}`)).blob();
      const bmp = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const c = new OffscreenCanvas(bmp.width, bmp.height);
      const ctx = c.getContext('2d');
      ctx.drawImage(bmp, 0, 0);
      return { w: bmp.width, h: bmp.height, ctx, data: ctx.getImageData(0, 0, bmp.width, bmp.height).data };
    };
    const [n, w] = [await decode(a), await decode(b)];
    if (n.w !== w.w || n.h !== w.h) return { size: `native ${n.w}x${n.h}, web ${w.w}x${w.h}` };
    const diff = n.ctx.getImageData(0, 0, n.w, n.h);
    const d = diff.data;
    let differing = 0;
    for (let i = 0; i < d.length; i += 4) {
      const off = Math.abs(n.data[i] - w.data[i]) > tolerance || Math.abs(n.data[i + 1] - w.data[i + 1]) > tolerance ||
                  Math.abs(n.data[i + 2] - w.data[i + 2]) > tolerance;
      if (off) { ++differing; d[i] = 255; d[i + 1] = 0; d[i + 2] = 0; }
      else { d[i] >>= 2; d[i + 1] >>= 2; d[i + 2] >>= 2; }
      d[i + 3] = 255;
    }
    n.ctx.putImageData(diff, 0, 0);
    const png = await n.ctx.canvas.convertToBlob({ type: 'image/png' });
    return { percent: (100 * differing) / (n.w * n.h), diff: toBase64(new Uint8Array(await png.arrayBuffer())) };
  }, native, web, kTolerance);
  if (r.diff) fs.writeFileSync(path.join(dirs.diff, `${name}.png`), Buffer.from(r.diff, 'base64'));
  return r;
}

let browser = await launchChromium('screens compare');
// Chromium here now and then drops its DevTools session under several
// contexts at once: a walk then runs again once, in a new browser if need be.
let relaunching = null;
async function liveBrowser() {
  if (!browser.connected)
    relaunching ??= (async () => {
      await browser.close().catch(() => {});
      browser = await launchChromium('screens compare');
      relaunching = null;
    })();
  if (relaunching) await relaunching;
  return browser;
}
const { child: server, url } = await servePage(pageDir);
const webFailures = {};
let failed = false;
try {
  const queue = [...walks];
  const jobs = Math.max(1, Number(process.env.WEB_SCREENS_JOBS) || 4);
  await Promise.all(Array.from({ length: Math.min(jobs, queue.length) }, async () => {
    for (let name; (name = queue.shift());) {
      fs.rmSync(path.join(dirs.web, `${name}.png`), { force: true });
      let why = await webShot(await liveBrowser(), url, name);
      if (why) {
        console.log(`screens compare: ${name} again after: ${why.split('\n')[0]}`);
        why = await webShot(await liveBrowser(), url, name);
      }
      if (why) webFailures[name] = why;
    }
  }));
  console.log(`screens compare: web screens taken (${seconds()} s)`);

  const page = await (await liveBrowser()).newPage();
  await page.evaluate(defineToBase64);
  const rows = [];
  for (const name of walks) {
    const r = await compare(page, name);
    let line;
    if (r.missing === 'web') line = `not taken on the web: ${webFailures[name] || 'no picture'}`;
    else if (r.missing) line = 'not taken natively (see screens.sh above)';
    else if (r.size) line = `sizes differ: ${r.size}`;
    else line = `${r.percent.toFixed(2).padStart(6)} % differ`;
    const ok = r.percent !== undefined && r.percent <= kLimitPercent;
    if (!ok) failed = true;
    rows.push(`${ok ? 'ok  ' : 'FAIL'} ${name.padEnd(28)} ${line}`);
  }
  console.log(rows.join('\n'));
  const figures = rows.length - rows.filter(r => r.startsWith('FAIL')).length;
  console.log(`screens compare: ${figures} of ${walks.length} screens within ${kLimitPercent} % ` +
              `(a channel more than ${kTolerance}/255 apart), ${seconds()} s; pictures in ${outDir}`);
} finally {
  server.kill();
  await browser.close();
}
process.exit(failed ? 1 : 0);
