// The browser's SVG rasteriser behind the web build's librsvg stand-in, on the
// built page in Chromium: cairo's byte order and premultiplied alpha, strips,
// scaling, the aspect kept, and pictures that are not there to draw.
//   node svg-raster.mjs <page folder>
import { launchChromium, servePage } from './chromium.mjs';

const pageDir = process.argv[2];
if (!pageDir) {
  console.error('usage: svg-raster.mjs <page folder>');
  process.exit(2);
}

// 4 x 2: top left red at half opacity, top right blue, bottom row green.
const kPicture = '<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2">' +
  '<rect width="2" height="1" fill="#f00" fill-opacity="0.5"/><rect x="2" width="2" height="1" fill="#00f"/>' +
  '<rect y="1" width="4" height="1" fill="#0f0"/></svg>';
// cairo's premultiplied 0xAARRGGBB.
const R = 0x80800000, B = 0xff0000ff, G = 0xff00ff00, T = 0;
const twice = rows => rows.flatMap(row => { const wide = row.flatMap(p => [p, p]); return [...wide, ...wide]; });

const cases = [
  { name: 'the picture at its own size', path: '/t/pic.svg', size: [4, 2], viewport: [0, 0, 4, 2],
    want: [R, R, B, B, G, G, G, G] },
  { name: 'a strip of its second row', path: '/t/pic.svg', size: [4, 1], viewport: [0, -1, 4, 2],
    want: [G, G, G, G] },
  { name: 'twice its size', path: '/t/pic.svg', size: [8, 4], viewport: [0, 0, 8, 4],
    want: twice([[R, R, B, B], [G, G, G, G]]) },
  { name: 'a taller viewport: kept in aspect and centred', path: '/t/pic.svg', size: [4, 4], viewport: [0, 0, 4, 4],
    want: [T, T, T, T, R, R, B, B, G, G, G, G, T, T, T, T] },
  { name: 'an SVG the browser could not decode', path: '/t/broken.svg', size: [4, 2], viewport: [0, 0, 4, 2], want: null },
  { name: 'a file that was never loaded', path: '/t/none.svg', size: [4, 2], viewport: [0, 0, 4, 2], want: null },
];

// Anti-aliasing and rounding of the half opacity: a channel may be this far off.
const kSlack = 2;
const near = (a, b) => [0, 8, 16, 24].every(s => Math.abs(((a >>> s) & 255) - ((b >>> s) & 255)) <= kSlack);
const hex = w => (w >>> 0).toString(16).padStart(8, '0');

const browser = await launchChromium('svg raster');
const { child: server, url } = await servePage(pageDir);
let failed = 0;
try {
  const page = await browser.newPage();
  const lines = [];
  page.on('console', m => lines.push(m.text()));
  await page.goto(url);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, { timeout: 60000 });
  // Loaded as the page's own files are, through the preload plugin.
  const got = await page.evaluate(async (picture, cases) => {
    const plugin = Module.preloadPlugins.find(p => p.canHandle('/t/pic.svg'));
    const load = (name, text) => new Promise(done => plugin.handle(new TextEncoder().encode(text), name, done));
    await load('/t/pic.svg', picture);
    await load('/t/broken.svg', '<svg xmlns="http://www.w3.org/2000/svg"><rect');
    return cases.map(({ path, size: [w, h], viewport }) => {
      const name = allocateUTF8(path), pixels = _malloc(w * h * 4);
      HEAPU32.fill(0xdeadbeef, pixels >> 2, (pixels >> 2) + w * h);
      const drawn = _catgame_svg_draw(name, pixels, w, h, w * 4, ...viewport);
      const words = Array.from(HEAPU32.subarray(pixels >> 2, (pixels >> 2) + w * h));
      const decoded = _catgame_svg_decoded(name);
      _free(pixels);
      _free(name);
      return { drawn, decoded, words };
    });
  }, kPicture, cases);
  cases.forEach((c, i) => {
    const { drawn, decoded, words } = got[i];
    let why = '';
    if (c.want === null) {
      if (drawn || decoded) why = `drawn ${drawn}, decoded ${decoded}: it should be missing`;
    } else if (!drawn || !decoded) {
      why = `not drawn (${drawn}, decoded ${decoded})`;
    } else {
      const bad = c.want.findIndex((w, k) => !near(words[k], w));
      if (bad >= 0) why = `pixel ${bad} is ${hex(words[bad])}, not ${hex(c.want[bad])}`;
    }
    if (why) ++failed;
    console.log(`${why ? 'FAIL' : 'ok  '} ${c.name}${why ? ': ' + why : ''}`);
  });
  const logged = lines.some(l => /cannot decode the SVG '\/t\/broken\.svg'/.test(l));
  if (!logged) ++failed;
  console.log(`${logged ? 'ok  ' : 'FAIL'} the SVG that did not decode is named in the log`);
} finally {
  server.kill();
  await browser.close();
}
console.log(`${cases.length + 1 - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
