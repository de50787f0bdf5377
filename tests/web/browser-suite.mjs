// The web build in Debian's Chromium, driven over the DevTools protocol with
// real touch events, served from 127.0.0.1. Without Chromium it fails: a
// browser suite that skips proves nothing.
//   node browser-suite.mjs <page folder> <screenshot folder>
import fs from 'node:fs';
import path from 'node:path';
import { launchChromium, servePage } from './chromium.mjs';

const [pageDir, shotDir] = process.argv.slice(2);
if (!pageDir || !shotDir) {
  console.error('usage: browser-suite.mjs <page folder> <screenshot folder>');
  process.exit(2);
}
fs.mkdirSync(shotDir, { recursive: true });

const kWidth = 540, kHeight = 1080;
const sleep = ms => new Promise(r => setTimeout(r, ms));
const results = [];

const serve = (extra = []) => servePage(pageDir, extra);

async function waitFor(what, fn, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await fn().catch(() => undefined);
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
    await sleep(200);
  }
}

// The run's trace, written by the game inside the page's file system.
const kTrace = '/tmp/trace.jsonl';
async function trace(page) {
  const text = await page.evaluate(p => {
    try {
      Module._fflush(0);
      return FS.readFile(p, { encoding: 'utf8' });
    } catch (e) { return ''; }
  }, kTrace);
  return text.split('\n').filter(Boolean).map(l => JSON.parse(l));
}
const panelOpen = (lines, name) => lines.some(l => l.kind === 'panel' && l.panel === name && l.op === 'open');
const panelClosed = (lines, name) => lines.some(l => l.kind === 'panel' && l.panel === name && l.op === 'close');

async function openGame(browser, url, args = [], prepare = async () => {}) {
  const page = await browser.newPage();
  await prepare(page);
  page.on('pageerror', e => console.log(`  page error: ${e.message}`));
  page.consoleLines = [];
  page.on('console', m => page.consoleLines.push(m.text()));
  await page.setViewport({ width: kWidth, height: kHeight, hasTouch: true, isMobile: true });
  const query = ['--trace', kTrace, ...args].map(a => 'arg=' + encodeURIComponent(a)).join('&');
  await page.goto(`${url}?${query}`);
  return page;
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(shotDir, `${name}.png`) });
}

// The game's save file, as the page's file system holds it.
async function readSave(page) {
  const text = await page.evaluate(() => {
    try { return FS.readFile('/data/VantleGame.json', { encoding: 'utf8' }); } catch (e) { return ''; }
  });
  return text ? JSON.parse(text.replace(/^\uFEFF/, '')) : null;
}

// Two fingers, each its own id, moved together in `steps` frames.
async function twoFingers(cdp, from, to, steps, ms) {
  const points = t => from.map((p, i) => ({ x: p.x + (to[i].x - p.x) * t, y: p.y + (to[i].y - p.y) * t, id: i }));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(0) });
  for (let s = 1; s <= steps; ++s) {
    await sleep(ms / steps);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(s / steps) });
  }
  await sleep(50);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// A tap of one finger at (x, y), as a touch screen sends it.
async function tap(cdp, x, y) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 0 }] });
  await sleep(80);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Below the guide's card: a touch on a card is the card's, not the game's.
const kSlideY = kHeight * 0.8;
async function startFirstSong(cdp) {
  await twoFingers(cdp, [{ x: kWidth * 0.25, y: kSlideY }, { x: kWidth * 0.75, y: kSlideY }],
                   [{ x: kWidth * 0.25, y: kSlideY - 60 }, { x: kWidth * 0.75, y: kSlideY - 60 }], 6, 200);
}

// A server of its own is an origin of its own: a new player's save and lock.
async function onOwnServer(serveArgs, fn) {
  const { child, url } = await serve(serveArgs);
  try { await fn(url); } finally { child.kill(); }
}

function saidWhy(page, line) {
  if (!page.consoleLines.some(l => line.test(l)))
    throw new Error(`no line saying why: ${page.consoleLines.filter(l => /content/.test(l)).join(' | ')}`);
}

const movedLines = lines => lines.filter(l => l.kind === 'log' && /Moved/.test(l.text || '')).length;

async function step(name, fn) {
  const started = Date.now();
  try {
    await fn();
    results.push([name, true]);
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push([name, false]);
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

const kSuiteArgs = ['--use-fake-ui-for-media-stream'];
const browser = await launchChromium('browser suite', { extraArgs: kSuiteArgs });
const { child: server, url } = await serve();
let page;
try {
  await step('the page loads and reaches the first-play guide', async () => {
    page = await openGame(browser, url, ['--autoplay']);
    await waitFor('the loading screen to close', async () => panelClosed(await trace(page), 'LoadingPanel'), 60);
    await waitFor('the guide', async () => panelOpen(await trace(page), 'GuidePanel'), 20);
    await shot(page, '1-guide');
  });

  await step('a two-finger slide starts the first song; both thumbs steer at once', async () => {
    const cdp = await page.createCDPSession();
    // Through the service worker, which keeps the song's files for the offline step.
    await waitFor('the service worker to control the page',
                  () => page.evaluate(() => !!navigator.serviceWorker.controller), 60);
    // The first start shows the keys card; the slide's first touch puts it away
    // and is the game's, as on a phone.
    await startFirstSong(cdp);
    const y = kSlideY;
    await waitFor('the song to start', async () => panelOpen(await trace(page), 'PlayingPanel'), 20);
    await sleep(1500);
    await shot(page, '2-playing');
    const before = movedLines(await trace(page));
    // Left thumb outwards on the left half, right thumb outwards on the right, together.
    await twoFingers(cdp, [{ x: kWidth * 0.3, y }, { x: kWidth * 0.7, y }],
                     [{ x: kWidth * 0.1, y }, { x: kWidth * 0.9, y }], 10, 400);
    await shot(page, '3-steered');
    if (movedLines(await trace(page)) <= before) throw new Error('the cats saw no finger move');
  });

  await step('the results screen pays the coins into the save', async () => {
    await waitFor('the results', async () => panelOpen(await trace(page), 'SettlementPanel'), 240);
    await sleep(1500);
    await shot(page, '4-results');
    const gold = (await trace(page)).find(l => l.kind === 'property' && l.key === 'gold_num');
    if (!gold || !(Number(gold.value) > 0)) throw new Error(`no coins paid (${JSON.stringify(gold)})`);
    const save = await waitFor('the coins in the save', async () => {
      const s = await readSave(page);
      return s && s.Coin === Number(gold.value) ? s : null;
    }, 20);
    console.log(`     ${gold.value} coins paid, ${save.Coin} in the save`);
  });

  await step('the song clock follows the audio: the trace has its sync lines', async () => {
    const sync = (await trace(page)).filter(l => l.kind === 'sync');
    if (sync.length < 5) throw new Error(`${sync.length} sync lines over the song`);
    // The follower sets the clock to the audio once it is 50 ms off.
    const worst = Math.max(...sync.map(l => Math.abs(l.drift_ms)));
    if (!(worst <= 60)) throw new Error(`drift up to ${worst} ms`);
    // And the audio itself plays on at the pace of the frames.
    const heard = sync.at(-1).audio - sync[0].audio, passed = sync.at(-1).time - sync[0].time;
    if (!(Math.abs(heard - passed) < 0.1 * passed + 0.5))
      throw new Error(`${heard} s of the song heard in ${passed} s`);
    console.log(`     ${sync.length} sync lines, |drift| at most ${worst} ms`);
  });

  await step('the save folder is still there after a reload', async () => {
    // A file of our own beside the save, pushed to IndexedDB as the game's are.
    const probe = `probe-${Date.now()}`;
    await page.evaluate(p => { FS.writeFile('/data/browser-suite-probe', p); Module.catgamePersist(); }, probe);
    await sleep(1500);
    const before = await readSave(page);
    await page.reload();
    await waitFor('the loading screen to close', async () => panelClosed(await trace(page), 'LoadingPanel'), 60);
    const back = await page.evaluate(() => {
      try { return FS.readFile('/data/browser-suite-probe', { encoding: 'utf8' }); } catch (e) { return ''; }
    });
    if (back !== probe) throw new Error(`the folder came back without the file written before the reload (${back})`);
    const after = await readSave(page);
    if (!before || !after || after.Coin !== before.Coin)
      throw new Error(`the coins did not survive the reload (${before && before.Coin} before, ${after && after.Coin} after)`);
    await shot(page, '5-after-reload');
  });

  await step('a second tab refuses to write and says so', async () => {
    const second = await browser.newPage();
    await second.goto(url);
    const text = await waitFor('the second tab\'s notice', () => second.evaluate(() => window.catgameFailed || ''), 20);
    if (!/another tab/.test(text)) throw new Error(`unexpected notice: ${text}`);
    const started = await second.evaluate(() => typeof Module !== 'undefined' && !!Module.calledRun);
    if (started) throw new Error('the second tab started the game');
    await shot(second, '6-second-tab');
    await second.close();
  });

  await step('installable: the manifest parses, the service worker keeps the game for offline play', async () => {
    const manifest = await page.evaluate(async () => {
      const r = await fetch('manifest.webmanifest');
      const icons = [];
      const m = await r.json();
      for (const i of m.icons) icons.push([i.sizes, (await fetch(i.src)).headers.get('content-type')]);
      return { type: r.headers.get('content-type'), m, icons };
    });
    if (manifest.type !== 'application/manifest+json' || manifest.m.name !== 'Whisker Beat' ||
        manifest.m.display !== 'fullscreen' || manifest.m.orientation !== 'portrait')
      throw new Error(`unexpected manifest: ${JSON.stringify(manifest)}`);
    const sizes = manifest.icons.filter(([, t]) => t === 'image/png').map(([s]) => s).sort().join(' ');
    if (sizes !== '192x192 512x512') throw new Error(`icons served: ${JSON.stringify(manifest.icons)}`);
    await waitFor('the service worker to control the page',
                  () => page.evaluate(() => !!navigator.serviceWorker.controller), 60);
    // Cut the server for real, then the game must still come up from the cache.
    const gone = new Promise(r => server.once('exit', r));
    server.kill();
    await gone;
    await page.reload();
    await waitFor('the loading screen to close offline', async () => panelClosed(await trace(page), 'LoadingPanel'), 60);
    await shot(page, '7-offline');
    if (panelOpen(await trace(page), 'NetworkErrorPanel')) throw new Error('offline, the song list was not kept');
    const kept = await page.evaluate(async () =>
      (await (await caches.open('whisker-beat-content')).keys()).map(r => new URL(r.url).pathname));
    if (!kept.some(p => p.endsWith('/content/audio/1.ogg')))
      throw new Error(`the song played is not kept for offline play (${kept.join(' ')})`);
    if (kept.some(p => /\/content\/audio\/[2-9]\.ogg$/.test(p)))
      throw new Error(`songs never played were fetched (${kept.join(' ')})`);
  });

  // A song's chart or audio the server will not give: the game's own failure
  // path (retries, then the network pop-up), one line saying why, no abort.
  const kContentFailures = [
    { name: 'a chart answered 404', serve: ['--missing', 'content/charts/'], args: [],
      line: /content\/charts\/1\.json: the server answered HTTP 404/, shot: '8-chart-404' },
    { name: 'song audio answered 404', serve: ['--missing', 'content/audio/'], args: [],
      line: /content\/audio\/1\.ogg: the server answered HTTP 404/, shot: '9-audio-404' },
    { name: 'song audio that never comes', serve: ['--delay-ms', '600000', '--delay-match', 'content/audio/'],
      args: ['--content-timeout', '3'], line: /content\/audio\/1\.ogg: no answer within 3 s/, shot: '10-audio-stalled',
      minSeconds: 3 },
  ];
  for (const c of kContentFailures) {
    await step(`${c.name}: the network pop-up, a line saying why, the game goes on`, () => onOwnServer(c.serve, async at => {
      const p = await openGame(browser, at, c.args);
      await waitFor('the guide', async () => panelOpen(await trace(p), 'GuidePanel'), 60);
      const cdp = await p.createCDPSession();
      const asked = Date.now();
      await startFirstSong(cdp);
      await waitFor('the network pop-up', async () => panelOpen(await trace(p), 'NetworkErrorPanel'), 60);
      if ((Date.now() - asked) / 1000 < (c.minSeconds || 0)) throw new Error('it failed before the timeout');
      saidWhy(p, c.line);
      await shot(p, c.shot);
      // The pop-up's button still answers: the game did not hang. Tapped until
      // it closes, as the pop-up may still be coming in.
      await waitFor('the pop-up to close', async () => {
        if (panelClosed(await trace(p), 'NetworkErrorPanel')) return true;
        await tap(cdp, kWidth / 2, kHeight * 0.673);
        return false;
      }, 20);
      const failed = await p.evaluate(() => window.catgameFailed || '');
      if (failed) throw new Error(failed);
      await p.close();
    }));
  }

  // Past its bound a file is refused, whether its length is declared or it has
  // no end; the start-up goes on with the built-in configuration.
  for (const declared of [true, false]) {
    await step(`a remote configuration past its 1 MB (length ${declared ? 'declared' : 'unknown, no end'}) is refused`, () => onOwnServer([], async at => {
      const p = await openGame(browser, at, [], page => page.evaluateOnNewDocument(declared => {
        const real = window.fetch;
        window.fetch = (input, init) => {
          if (!String(input).endsWith('content/remote_config.json')) return real(input, init);
          // A declared length is refused before the body is read: this one's is short.
          const body = declared ? '{}' : new ReadableStream({ pull: c => c.enqueue(new Uint8Array(64 << 10)) });
          const headers = declared ? { 'Content-Length': String((1 << 20) + 1) } : {};
          return Promise.resolve(new Response(body, { headers }));
        };
      }, declared));
      await waitFor('the guide', async () => panelOpen(await trace(p), 'GuidePanel'), 60);
      saidWhy(p, /remote_config\.json is larger than the 1 MB it may have; sending OrvaneGetRemoteConfigFailure/);
      await p.close();
    }));
  }

  await step('sound waits for a tap: the page asks for it, a real touch starts it', async () => {
    // A browser that plays nothing before a gesture, as on a phone. Looks go
    // through the protocol without a gesture: puppeteer's evaluate counts as one.
    const { child, url: at } = await serve();
    const strict = await launchChromium('browser suite',
                                        { extraArgs: kSuiteArgs, autoplay: 'document-user-activation-required' });
    try {
      const tab = await openGame(strict, at);
      const cdp = await tab.createCDPSession();
      const look = async expression =>
        (await cdp.send('Runtime.evaluate', { expression, returnByValue: true, userGesture: false })).result.value;
      const sound = `(() => { const c = Module.SDL2 && Module.SDL2.audioContext;
        return { state: c ? c.state : 'none', asked: !document.getElementById('sound-tap').hidden,
                 text: document.getElementById('sound-tap').textContent, touches: window.suiteCanvasTouches }; })()`;
      const asked = await waitFor('the page to ask for a tap', async () => {
        const s = await look(sound);
        return s.state === 'suspended' && s.asked ? s : null;
      }, 60);
      if (!/Tap to play with sound/.test(asked.text)) throw new Error(`the overlay says: ${asked.text}`);
      await shot(tab, '11-tap-for-sound');
      await look(`window.suiteCanvasTouches = 0;
        document.getElementById('canvas').addEventListener('touchstart', () => ++window.suiteCanvasTouches)`);
      await tap(cdp, kWidth / 2, kHeight * 0.9);
      const after = await waitFor('the sound to run and the overlay to go', async () => {
        const s = await look(sound);
        return s.state === 'running' && !s.asked ? s : null;
      }, 20);
      if (after.touches !== 1) throw new Error(`the game's canvas saw ${after.touches} touches, not the tap`);
    } finally {
      await strict.close();
      child.kill();
    }
  });
} finally {
  await browser.close();
  server.kill();
}
const failed = results.filter(r => !r[1]).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
console.log(`screenshots in ${shotDir}`);
process.exit(failed ? 1 : 0);
