// The page's service worker: it keeps the page, its script, the game's wasm
// and its packed files for play without the network. The build writes the
// list and the cache's name, a hash of the files' content: a new build is a
// new worker, which the browser finds on the next visit, fills a cache of its
// own, and deletes the old one. Anything else (a scenario served beside the
// page) goes to the network as it would without a worker.
'use strict';
var CACHE = 'pizzaiolo-@PZ_BUILD_HASH@';
var FILES = [@PZ_KEPT_FILES@];

self.addEventListener('install', function (event) {
  // Checked with the server rather than taken from the browser's HTTP cache,
  // which could hold an older build's file under this build's name.
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'no-cache' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('pizzaiolo-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var name = url.pathname.slice(scope.pathname.length);
  // The page under any query (?autoplay, ?launch=...) is the one page.
  if (request.mode === 'navigate' && name === '') name = 'index.html';
  if (FILES.indexOf(name) < 0) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(new URL(name, scope).href);
  }).then(function (kept) { return kept || fetch(request); }));
});
