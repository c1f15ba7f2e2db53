// Keeps the site for offline play: the page's files and the game build the
// page runs, in one cache per build (web/publish.py writes the build's name
// and file lists into this file, so a new build is a new worker). What it
// serves carries the two headers that make the page cross-origin isolated,
// so an offline start still gets the build with web workers. A new build
// waits until the page says the player wants it: never mid-game.
'use strict';
const VERSION = '@VERSION@';
const SHARED = '@SHARED@';
const BUILDS = '@BUILDS@';
const CACHE = 'blockhaven-' + VERSION;
// Which build the pages ran last, kept in the cache for the next version.
const LAST_BUILD = 'last-build';

const scopeUrl = (path) => new URL(path, self.registration.scope).href;

async function lastBuild() {
  for (const name of await caches.keys()) {
    if (!name.startsWith('blockhaven-')) continue;
    const r = await (await caches.open(name)).match(scopeUrl(LAST_BUILD));
    if (r) return r.text();
  }
  return null;
}

// A response as the site sends it, with the isolation headers whatever the
// cache held.
function isolated(response) {
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const files = SHARED.slice();
    const build = await lastBuild();
    if (build && BUILDS[build]) files.push(...BUILDS[build]);
    // Fetched fresh where they are not hashed; a hashed file is the same
    // everywhere, so the browser's HTTP cache may answer.
    await Promise.all(files.map(async (f) => {
      const hashed = /\.[0-9a-f]{10}\.[A-Za-z0-9]+$/.test(f);
      const r = await fetch(scopeUrl(f), { cache: hashed ? 'default' : 'no-cache' });
      if (!r.ok) throw new Error('could not keep ' + f + ': ' + r.status);
      await cache.put(scopeUrl(f), r);
    }));
    if (build) await cache.put(scopeUrl(LAST_BUILD), new Response(build));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('blockhaven-') && name !== CACHE) await caches.delete(name);
  })());
});

self.addEventListener('message', (event) => {
  const m = event.data || {};
  if (m.cmd === 'activate') {
    self.skipWaiting();
  } else if (m.cmd === 'keep' && BUILDS[m.build]) {
    // The page runs this build: keep its files, from the HTTP cache the
    // page's own download filled.
    event.waitUntil((async () => {
      const cache = await caches.open(CACHE);
      await cache.addAll(BUILDS[m.build].map(scopeUrl));
      await cache.put(scopeUrl(LAST_BUILD), new Response(m.build));
      if (event.source) event.source.postMessage({ cmd: 'kept', version: VERSION });
    })());
  }
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page's options live in its query; the page itself is one file.
    const hit = request.mode === 'navigate' ? await cache.match(scopeUrl('./'))
                                            : await cache.match(request, { ignoreVary: true });
    if (hit) return isolated(hit);
    const response = await fetch(request);
    // Hashed files fetched later (the full fallback font) are kept too;
    // anything else (test scripts, the address options) is the network's.
    if (response.ok && /\.[0-9a-f]{10}\.[A-Za-z0-9]+$/.test(url.pathname)) cache.put(request, response.clone());
    return isolated(response);
  })());
});
