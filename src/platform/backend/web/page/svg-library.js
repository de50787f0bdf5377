// The browser's SVG renderer behind the librsvg stand-in (compat/librsvg/rsvg.h):
// pictures decoded before main (svg-preload.js) are drawn onto an offscreen
// canvas and handed back as cairo's premultiplied ARGB32. Without them (the
// node build) every SVG is missing.
mergeInto(LibraryManager.library, {
  $catgameSvg: {
    canvas: null,
    context: null,
    find: function (path) {
      var svgs = Module['catgameSvgs'];
      return svgs ? svgs[PATH_FS.resolve(UTF8ToString(path))] : undefined;
    },
    // One canvas, resized to each strip; a new size also clears it.
    clear: function (width, height) {
      var c = catgameSvg.canvas;
      if (!c) {
        c = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(width, height)
                                                   : document.createElement('canvas');
        catgameSvg.canvas = c;
      }
      if (c.width !== width || c.height !== height || !catgameSvg.context) {
        c.width = width;
        c.height = height;
        catgameSvg.context = c.getContext('2d', { willReadFrequently: true });
      } else {
        catgameSvg.context.clearRect(0, 0, width, height);
      }
      return catgameSvg.context;
    },
  },
  $catgameSvg__deps: ['$PATH_FS'],

  catgame_svg_decoded__deps: ['$catgameSvg'],
  catgame_svg_decoded: function (path) {
    return catgameSvg.find(path) ? 1 : 0;
  },

  // Draws the picture fitted into the viewport (x, y, w, h) of a surface of
  // width x height pixels at `pixels` (rows `stride` bytes apart), keeping its
  // aspect and centred as librsvg does. 0 when the picture is not decoded.
  catgame_svg_draw__deps: ['$catgameSvg'],
  catgame_svg_draw: function (path, pixels, width, height, stride, x, y, w, h) {
    var img = catgameSvg.find(path);
    if (!img || width <= 0 || height <= 0) return 0;
    var ctx = catgameSvg.clear(width, height);
    var nw = img.naturalWidth, nh = img.naturalHeight;
    if (nw > 0 && nh > 0) {
      var s = Math.min(w / nw, h / nh);
      x += (w - nw * s) / 2;
      y += (h - nh * s) / 2;
      w = nw * s;
      h = nh * s;
    }
    ctx.drawImage(img, x, y, w, h);
    var rgba = ctx.getImageData(0, 0, width, height).data;
    // getImageData gives straight RGBA bytes; cairo keeps premultiplied
    // 0xAARRGGBB words, which are B, G, R, A in the little-endian heap.
    for (var row = 0, i = 0; row < height; ++row) {
      var out = (pixels + row * stride) >> 2;
      for (var col = 0; col < width; ++col, i += 4) {
        var a = rgba[i + 3];
        HEAPU32[out + col] = a === 0 ? 0 :
            ((a << 24) | (((rgba[i] * a + 127) / 255) << 16) |
             (((rgba[i + 1] * a + 127) / 255) << 8) | ((rgba[i + 2] * a + 127) / 255)) >>> 0;
      }
    }
    return 1;
  },
});
