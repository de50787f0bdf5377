// Keeps the game's files for offline play. The cache is named after the
// build's hash, so a new build installs beside the old one and drops it.
// The content (song list, charts, song audio) is never precached: what the
// game has fetched is kept in a cache of its own, across builds, so the songs
// already played still play offline.
'use strict';
const kPrefix = 'whisker-beat-';
const kCache = kPrefix + '@BUILD_HASH@';
const kContentCache = kPrefix + 'content';
const kFiles = ['./', 'index.html', 'index.js', 'index.wasm', 'index.data',
                'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
// Small lists the game needs to start, kept at once so the very first visit
// already starts offline; each is fetched again online.
const kContentLists = ['content/song_list.json', 'content/remote_config.json'];
const kContentPath = new URL('content/', self.registration.scope).pathname;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(kCache).then(c => c.addAll(kFiles))
      .then(() => caches.open(kContentCache))
      .then(c => Promise.all(kContentLists.map(f => c.add(f).catch(() => {}))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
      .then(keys => Promise.all(keys.filter(k => k.startsWith(kPrefix) && k !== kCache && k !== kContentCache)
                                    .map(k => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// Content: the server first, so a changed list or chart is seen, and only a
// good answer is kept; offline, the kept copy. The game's own files from the
// cache (the page's address carries the game's options, hence ignoreSearch).
self.addEventListener('fetch', event => {
  const req = event.request;
  const url = new URL(req.url);
  if (req.method !== 'GET' || url.origin !== self.location.origin) return;
  if (url.pathname.startsWith(kContentPath)) {
    event.respondWith(fetch(req).then(response => {
      if (response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(kContentCache).then(c => c.put(req, copy)));
      }
      return response;
    }, () => caches.open(kContentCache).then(c => c.match(req)).then(hit => hit || Response.error())));
    return;
  }
  event.respondWith(caches.open(kCache)
      .then(c => c.match(req, { ignoreSearch: req.mode === 'navigate' }))
      .then(hit => hit || fetch(req)));
});
