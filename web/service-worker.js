// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the whole site in the browser's cache, so that after one visit its pages load and the
// programs play without a network. The site's build writes the version (a digest of every file)
// and the list of files into this script, so each new build is a new worker with a cache of
// its own; the old cache is removed once the new one is complete.
'use strict';

const version = '@version@';
const files = [@files@];
const cacheName = 'kuoppala-' + version;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Revalidated with the server, so that the new version's files are the ones kept (the ones
    // the page fetched just now are answered 304, not sent twice).
    await cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('kuoppala-') && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The site's own files from the cache (a page's query string names what it runs, not another
// file); anything else, and a file the cache lacks, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const kept = await cache.match(request, { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
