// The page's service worker, registered only when the page is served over
// http(s): it keeps the page's files in a cache, so that after the first
// visit the page opens and works with no network (installed on a Chromebook
// or a phone, say). The build puts a digest of the files into the cache's
// name, so that a new build replaces the old files.
const cacheName = 'koveta-page-@DIGEST@';
const pageFiles = ['./', 'index.html', 'koveta.css', 'koveta.js', 'koveta-list.js', 'wasi-shim.js',
  'koveta-programs.js', 'icon.svg', 'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(pageFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('koveta-page-') && n !== cacheName).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The cached file first; anything else from the network as usual.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
