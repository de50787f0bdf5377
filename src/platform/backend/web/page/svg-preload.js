// Runs inside the module before main: every SVG of the page's files is decoded
// into an Image while the files load, as a preload plugin (so the game waits
// for it), and drawing one later (svg-library.js) is synchronous.
Module['catgameSvgs'] = {};
// PNGs, fonts and sounds are read by the game's own code, not by the browser.
Module['noImageDecoding'] = true;
Module['noAudioDecoding'] = true;
Module['preloadPlugins'] = Module['preloadPlugins'] || [];
Module['preloadPlugins'].push({
  'canHandle': function (name) { return /\.svg$/i.test(name); },
  'handle': function (bytes, name, onload) {
    // The file is kept either way: one that does not decode is drawn as a
    // missing picture, and the game still starts.
    var url = URL.createObjectURL(new Blob([bytes], { type: 'image/svg+xml' }));
    var img = new Image();
    img.onload = function () {
      URL.revokeObjectURL(url);
      Module['catgameSvgs'][name] = img;
      onload(bytes);
    };
    img.onerror = function () {
      URL.revokeObjectURL(url);
      console.warn('SDL window: the browser cannot decode the SVG \'' + name + '\'');
      onload(bytes);
    };
    img.src = url;
  },
});
