// service_worker.js -- the page's files from the browser's own cache once seen: the next visit fast, and the show offline
//
// Registered by load.js as service_worker.js?build=DIGEST once the page has put its files
// into the cache of that build (load.js's CACHE_NAME): a new build is a new worker, which
// drops the caches of the others. Everything in this folder it serves from that cache
// first; what the cache lacks comes from the network and is kept. A navigation to the
// folder, with or without a query, is its index.html.
// NOTE: only this folder's own files: the worker's scope may hold other folders below it.
const CACHE_NAME = "swayboard-" + new URL(location.href).searchParams.get("build");
const folder = new URL("./", location.href).pathname;

self.addEventListener("install", () => self.skipWaiting());

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith("swayboard-") && name !== CACHE_NAME)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  const name = url.pathname.slice(folder.length);
  const page = request.mode === "navigate";
  if (request.method !== "GET" || url.origin !== location.origin || !url.pathname.startsWith(folder) ||
      name.includes("/") || (page && name !== "" && name !== "index.html"))
    return;
  const key = page ? new URL("index.html", location.href).href : url.href;
  event.respondWith(caches.open(CACHE_NAME).then(async (cache) => {
    const kept = await cache.match(key, { ignoreSearch: page });
    if (kept)
      return kept;
    const response = await fetch(request);
    if (response.ok && !page)
      await cache.put(key, response.clone());
    return response;
  }));
});
