// Keeps the game's files for offline play. The cache is named after the
// build's hash, so a new build installs beside the old one and drops it.
'use strict';
const kPrefix = 'whisker-beat-';
const kCache = kPrefix + '@BUILD_HASH@';
const kFiles = ['./', 'index.html', 'index.js', 'index.wasm', 'index.data',
                'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(kCache).then(c => c.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
      .then(keys => Promise.all(keys.filter(k => k.startsWith(kPrefix) && k !== kCache)
                                    .map(k => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The game's own files from the cache (the page's address carries the game's
// options, hence ignoreSearch); everything else, the content, from the server.
self.addEventListener('fetch', event => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache)
      .then(c => c.match(req, { ignoreSearch: req.mode === 'navigate' }))
      .then(hit => hit || fetch(req)));
});
