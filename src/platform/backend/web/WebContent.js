// The content requests of WebContent.cpp: one fetch() each, bounded in size
// and time. Every outcome reaches catgame_content_done exactly once, from a
// promise callback, so on the main thread between frames.
mergeInto(LibraryManager.library, {
  $catgameContent: { fetches: {} },

  catgame_content_fetch__deps: ['$catgameContent', 'catgame_content_done', 'catgame_content_buffer'],
  catgame_content_fetch: function (id, url, maxBytes, timeoutMs) {
    var address = UTF8ToString(url);
    var controller = new AbortController();
    var state = { controller: controller, timer: 0 };
    catgameContent.fetches[id] = state;
    // Outcomes: 0 ok, 1 a non-2xx status (code), 2 network error, 3 timed out, 4 too large.
    function finish(outcome, code, bytes) {
      if (catgameContent.fetches[id] !== state) return;
      delete catgameContent.fetches[id];
      clearTimeout(state.timer);
      if (outcome !== 0) controller.abort();
      if (bytes && bytes.length) {
        var at = _catgame_content_buffer(id, bytes.length);
        if (at) HEAPU8.set(bytes, at);
      }
      _catgame_content_done(id, outcome, code);
    }
    state.timer = setTimeout(function () { finish(3, 0); }, timeoutMs);
    fetch(address, { signal: controller.signal }).then(function (response) {
      if (!response.ok) return finish(1, response.status);
      var declared = Number(response.headers.get('Content-Length'));
      if (declared > maxBytes) return finish(4, declared);
      if (!response.body) return finish(0, response.status);
      // Read in parts, so a body past the bound is cut off rather than held.
      var reader = response.body.getReader();
      var parts = [], total = 0;
      function next() {
        return reader.read().then(function (part) {
          if (catgameContent.fetches[id] !== state) return reader.cancel();
          if (part.done) {
            var whole = new Uint8Array(total), at = 0;
            for (var i = 0; i < parts.length; ++i) { whole.set(parts[i], at); at += parts[i].length; }
            return finish(0, response.status, whole);
          }
          total += part.value.length;
          if (total > maxBytes) return finish(4, total);
          parts.push(part.value);
          return next();
        });
      }
      return next();
    }).catch(function (e) {
      if (catgameContent.fetches[id] !== state) return;
      console.warn('content: ' + address + ': ' + e);
      finish(2, 0);
    });
  },

  catgame_content_abort__deps: ['$catgameContent'],
  catgame_content_abort: function (id) {
    var state = catgameContent.fetches[id];
    if (!state) return;
    delete catgameContent.fetches[id];
    clearTimeout(state.timer);
    state.controller.abort();
  },
});
