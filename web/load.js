// load.js -- the show's code fetched from page load: packed files inflated in the page, compiled once, kept for every run and the next visit
//
// The build packs the large files with gzip (FILE.gz beside FILE) and lists their sizes in
// files.js. A host that compresses nothing then still sends about a seventh of the bytes.
// NOTE: a host may put its own Content-Encoding on a .gz file, which the browser then undoes:
// what arrives is told by its first bytes (gzip's magic), never by the name or the headers.
import { CACHE_NAME, PACKED_FILES } from "./files.js";

const GZIP_MAGIC = [0x1f, 0x8b];
const STALL_MS = 30000; // a download that gets no byte for this long has failed

// How far the loading is: bytes arrived of the bytes the host sends; failed says why in words.
export const loading = { arrived: 0, total: 0, done: false, failed: "" };
const listeners = [];
export function onProgress(listener) {
  listeners.push(listener);
  listener(loading);
}
const report = () => listeners.forEach((listener) => listener(loading));

// Packed where the browser can inflate; otherwise the plain files, which every build keeps too.
const inflates = typeof DecompressionStream === "function";
const sizeOf = (file) => (inflates ? file.packed : file.size);
const arrivedOf = new Map(); // file name: bytes counted so far, in packed bytes

// A plain Error with words for the page.
const failure = (words) => Object.assign(new Error(words), { words });

// The bytes of one of the PACKED_FILES, counted as they arrive; rejects with words.
async function download(file) {
  const name = inflates ? file.name + ".gz" : file.name;
  const abort = new AbortController();
  let stall = 0;
  const watch = () => {
    clearTimeout(stall);
    stall = setTimeout(() => abort.abort(), STALL_MS);
  };
  const count = (bytes) => {
    // A body the browser already inflated is counted in proportion, so the total still holds.
    if (!isSound(file)) {
      loading.arrived += bytes - (arrivedOf.get(file.name) || 0);
      report();
    }
    arrivedOf.set(file.name, bytes);
  };
  watch();
  try {
    let response;
    try {
      response = await fetch(name, { signal: abort.signal });
    } catch (error) {
      throw failure(abort.signal.aborted ? `${name} stopped arriving.` : `${name} could not be fetched: the network is not there.`);
    }
    if (!response.ok)
      throw failure(`${name} could not be fetched: the server answered ${response.status} ${response.statusText}.`.replace(" .", "."));
    const chunks = [];
    let length = 0;
    const reader = response.body.getReader();
    for (;;) {
      let part;
      try {
        part = await reader.read();
      } catch (error) {
        throw failure(abort.signal.aborted ? `${name} stopped arriving.` : `${name} broke off: the network went away.`);
      }
      if (part.done)
        break;
      watch();
      chunks.push(part.value);
      length += part.value.length;
      count(Math.min(sizeOf(file), inflates && isPacked(chunks[0]) ? length : Math.round(length * sizeOf(file) / file.size)));
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    count(sizeOf(file));
    return { name, bytes };
  } finally {
    clearTimeout(stall);
  }
}

const isPacked = (bytes) => bytes.length >= 2 && bytes[0] === GZIP_MAGIC[0] && bytes[1] === GZIP_MAGIC[1];

async function inflate(bytes) {
  if (!isPacked(bytes))
    return bytes;
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Kept for the next visit, where the page's own cache exists (a secure context).
function keep(name, bytes) {
  if (!window.caches)
    return Promise.resolve();
  return caches.open(CACHE_NAME).then((cache) => cache.put(name, new Response(bytes))).catch(() => {});
}

const kept = []; // the cache's writes, each settled once its file is kept or could not be

// One file's two promises, made again only after it failed: arrived (its bytes are here)
// and loaded: { code } (a WebAssembly.Module) for a .wasm, { url } (of a script) for a .js.
const files = new Map();
function load(file) {
  if (!files.has(file.name)) {
    const arrived = download(file);
    const loaded = arrived.then(async ({ name, bytes }) => {
      // NOTE: the show never waits for the cache: a browser's storage may be slow or full.
      kept.push(keep(name, bytes));
      const plain = await inflate(bytes).catch(() => { throw failure(`${name} arrived damaged.`); });
      let result;
      if (file.name.endsWith(".wasm")) {
        try {
          result = { code: await WebAssembly.compile(plain) };
        } catch (error) {
          throw failure(`${file.name} is not code this browser can run (${error.message}).`);
        }
      } else {
        result = { url: URL.createObjectURL(new Blob([plain], { type: "text/javascript" })) };
      }
      return result;
    });
    loaded.catch(() => files.delete(file.name));
    files.set(file.name, { arrived, loaded });
  }
  return files.get(file.name);
}

// The show's loader run as a page script: it defines window.createSwayboard.
function runScript(url) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = url;
    script.onload = resolve;
    script.onerror = () => reject(failure("The show's loader could not be run."));
    document.body.appendChild(script);
  });
}

// The show's files and the sound's, the latter fetched after the former (sound.js plays
// the tune once they are there; without them the show mixes it itself).
const isSound = (file) => file.name.startsWith("swayboard-sound");
let show = null, sound = Promise.resolve(null);

// Fetches and compiles the show's code, and then the sound's where withSound, one file after
// another (each compiles while the next arrives). Resolves to the show's compiled module
// once its loader has run; rejects with words in error.words, and the next call then tries
// the failed files again. loading counts the show's own files: what its first frame waits for.
export function loadShow({ withSound }) {
  if (show)
    return show;
  const wanted = PACKED_FILES.filter((file) => withSound || !isSound(file));
  loading.total = wanted.filter((file) => !isSound(file)).reduce((sum, file) => sum + sizeOf(file), 0);
  loading.failed = "";
  report();
  if (typeof WebAssembly !== "object") {
    loading.failed = "This browser cannot run WebAssembly, which the show is made of.";
    report();
    return Promise.reject(failure(loading.failed));
  }
  const byName = {};
  let chain = Promise.resolve();
  for (const file of wanted) {
    const started = chain.then(() => load(file));
    byName[file.name] = started.then(({ loaded }) => loaded);
    // The next download starts once this one has arrived, not once it has compiled.
    chain = started.then(({ arrived }) => arrived).catch(() => {});
  }
  show = Promise.all([byName["swayboard.js"], byName["swayboard.wasm"]]).then(async ([{ url }, { code }]) => {
    if (!window.createSwayboard)
      await runScript(url);
    return code;
  });
  if (withSound) {
    sound = Promise.all([byName["swayboard-sound.js"], byName["swayboard-sound.wasm"]])
      .then(([{ url }, { code }]) => ({ code, script: url }), () => null);
  }
  show.then(() => {
    loading.done = true;
    report();
  }, (error) => {
    show = null;
    loading.arrived = [...arrivedOf.entries()].filter(([name]) => !isSound({ name })).reduce((sum, [, bytes]) => sum + bytes, 0);
    loading.failed = error.words || `The show could not be loaded (${error.message}).`;
    report();
  });
  return show;
}

// The sound worklet's compiled module and script, { code, script }; null without them.
export const loadedSound = () => sound;

// The service worker, which serves the page's files from its cache from now on (it fetches
// what the page has not kept: the page's own small files). Registered only once the show's
// and the sound's files are kept, so that it fetches none of them again.
export async function keepForLater() {
  if (!navigator.serviceWorker)
    return;
  await sound;
  await Promise.all(kept);
  try {
    await navigator.serviceWorker.register("service_worker.js");
  } catch (error) {
    // the page still works; it is just not kept
  }
}
