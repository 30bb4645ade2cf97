// The site kept for use without a network, where the browser lets a service
// worker run (HTTPS, localhost, 127.0.0.1). The build writes in the name of
// its cache and the files it holds (web/service_worker.cmake): a cache for
// each build, so that a new site replaces the old one whole, at the first
// visit after it is served. The network comes first, so that a reload
// shows the site as served now; the cache answers when the network does
// not (offline, or no answer within NETWORK_WAIT while a copy is kept).
'use strict';

const CACHE = '@SITE_CACHE@';
const FILES = @SITE_FILES@;
const NETWORK_WAIT = 4000;

self.addEventListener('install', (event) => {
  // Fresh copies, never the browser's HTTP cache: the cache holds this build.
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('symulacje-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

// The kept copy of a request: the page itself for any address of it.
async function kept(request) {
  const cache = await caches.open(CACHE);
  const found = await cache.match(request, { ignoreSearch: true });
  if (found || request.mode !== 'navigate') return found;
  return cache.match('index.html');
}

async function answer(request) {
  const copy = kept(request);
  const network = fetch(request);
  network.catch(() => {}); // its failure is answered below, or not needed
  // Without a kept copy the network has all the time it needs.
  const late = new Promise((resolve) => setTimeout(resolve, NETWORK_WAIT)).then(() => copy);
  try {
    const first = await Promise.race([network, late]);
    if (first) return first;
    return await network;
  } catch (error) {
    const found = await copy;
    if (found) return found;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(request));
});
