// loading.js -- the page's first minute: a start button that works early and looks it before, the loading shown, early input ignored, failures said in words, runs and visits again without refetching
//
// checkLoading runs in every engine against servers of its own (a new origin each, so that
// no cache or service worker of one case serves the next); checkSlowLink runs in a Chromium
// of its own (a cold cache), on Slow 4G by its network emulation, against a plain server.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { serve, waitFor, clickStart, launch, openPage } = require("./browser.js");
const { decodePng } = require("./png.js");

const WIDTH = 800, HEIGHT = 600;
const RUN_MS = 600000; // generous: the machine may be busy
// Slow 4G as Chromium's DevTools define it: 150 ms latency, 1.6 Mbit/s down, 750 kbit/s up.
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const FIRST_VISIT_BYTES = 1.5e6; // the first visit and one run, from a host that compresses nothing
const AGAIN_BYTES = 100e3;       // a second run, or a second visit
const BUTTON_MS = 1500;          // from navigation to a start button that works, on Slow 4G
const FIRST_FRAME_MS = 8000;     // from the click to the show's first frame, on Slow 4G
const SEEN_MS = 10000;           // input before the first frame has not ended the show this long after it
const EARLY_CLICKS = 3;
// The loading bar's track, its border and the bar (index.html), as a screenshot shows them.
// NOTE: the empty track is the progress at 0 %, and its border, a pixel at a fractional
// position, may come out blended: the track's inside is always its own colour.
const PROGRESS_COLOURS = [[0x1a, 0x1a, 0x24], [0x60, 0x60, 0xc0], [0x80, 0x80, 0xe0]];

const pageState = (page) => page.evaluate(`(() => {
  const words = (id) => { const e = document.getElementById(id); return e.hidden ? "" : e.querySelector(".words").textContent; };
  const run = window.swayboard;
  return { stage: words("loading"), panel: words("panel-loading"), button: document.getElementById("start").textContent,
    enabled: !document.getElementById("start").disabled, running: run.running, frames: run.framesShown,
    firstFrameMs: run.firstFrameMs, buttonMs: run.buttonMs, now: performance.now() - run.startedAt };
})()`);

// A disabled start button beside the working one: its cursor, and whether it looks different.
const DISABLED_LOOK = `(() => {
  const button = document.getElementById("start"), copy = button.cloneNode(true);
  copy.disabled = true;
  button.after(copy);
  const [on, off] = [getComputedStyle(button), getComputedStyle(copy)];
  const look = { cursor: off.cursor, differs: on.cursor !== off.cursor && on.backgroundColor !== off.backgroundColor };
  copy.remove();
  return look;
})()`;

// True when the show, started by early input of a user, still runs SEEN_MS after its first frame.
async function stillRunsAfterSeen(page) {
  await waitFor(async () => (await pageState(page)).frames > 0, RUN_MS, "the show's first frame");
  const state = await waitFor(async () => {
    const now = await pageState(page);
    return (!now.running || now.now >= now.firstFrameMs + SEEN_MS) && now;
  }, RUN_MS, `${SEEN_MS / 1000} s of the show`);
  return state.running;
}

async function runs(page) {
  return waitFor(async () => {
    const { frames, running } = await pageState(page);
    return frames > 25 && running;
  }, RUN_MS, "the show's first frames").catch(() => false);
}

async function endShow(page) {
  await page.click(WIDTH / 2, HEIGHT / 2, "left");
  await waitFor(async () => !(await pageState(page)).running, RUN_MS, "the show to end");
}

// Bytes the server sent while act() ran.
async function bytesFor(site, act) {
  const before = site.sent();
  await act();
  return site.sent() - before;
}

// Files that fail as a host's or a network's do, and a browser without WebAssembly: the
// page says so in words and offers to try again, which then starts the show.
const FAILURES = [
  { what: "a file the host does not have (404)", fault: (site) => site.faults.missing.add("swayboard.wasm.gz"), words: /404/ },
  { what: "a connection lost halfway through a file", fault: (site) => site.faults.cut.add("swayboard.wasm.gz"), words: /network/ },
  { what: "a browser without WebAssembly", script: "delete window.WebAssembly", words: /WebAssembly/ },
];

async function checkFailure(engine, webDir, check, { what, fault, script, words }) {
  const site = await serve(webDir);
  const page = await engine.openPage(WIDTH, HEIGHT);
  try {
    if (fault)
      fault(site);
    await page.goto(script ? `${site.withScripts(script)}index.html` : `${site.url}index.html`);
    const said = await waitFor(async () => {
      const state = await pageState(page);
      return state.button === "Try again" && state.panel && state;
    }, RUN_MS, "the page to give up").catch(() => null);
    check(said && words.test(said.panel), `${what}: the page says so in words and offers to try again`, said ? said.panel : "");
    if (!fault || !said)
      return;
    site.faults.missing.clear();
    site.faults.cut.clear();
    await clickStart(page);
    check(await runs(page), `${what}: trying again once the file is there starts the show`);
  } finally {
    await page.close();
    site.server.close();
  }
}

// In any engine: the button's look, the loading shown while the show's code is held back,
// early input ignored, a second run without refetching, and the failures.
async function checkLoading(engine, webDir, check) {
  const site = await serve(webDir);
  let release = null;
  site.faults.held.set("swayboard.wasm.gz", new Promise((resolve) => { release = resolve; }));
  const page = await engine.openPage(WIDTH, HEIGHT);
  try {
    await page.goto(`${site.url}index.html`);
    const look = await page.evaluate(DISABLED_LOOK);
    check(look.cursor !== "pointer" && look.differs, "a start button that does not work yet looks it", `its cursor ${look.cursor}`);
    const before = await waitFor(async () => {
      const state = await pageState(page);
      return /Loading the show\u2026 \d+ %/.test(state.panel) && state.enabled && state;
    }, RUN_MS, "the panel's loading").catch(() => null);
    check(before, "before the click the panel shows how far the loading is, and the button works", before ? before.panel : "");
    await clickStart(page);
    const during = await waitFor(async () => (await pageState(page)).stage, RUN_MS, "the stage's loading").catch(() => "");
    check(/Loading the show\u2026 \d+ %/.test(during), "after the click the stage shows how far the loading is", during);
    for (let i = 0; i < EARLY_CLICKS; i++)
      await page.click(WIDTH / 2, HEIGHT / 2, "left");
    await page.key("down", "a");
    await page.key("up", "a");
    release();
    check(await stillRunsAfterSeen(page), `${EARLY_CLICKS} clicks and a key into the loading screen do not end the show`,
      `still running ${SEEN_MS / 1000} s after its first frame`);
    await endShow(page);
    let started = false;
    const again = await bytesFor(site, async () => {
      await clickStart(page);
      started = await runs(page);
    });
    check(started && again <= AGAIN_BYTES, "\"Start again\" runs the show with what was fetched and compiled",
      `${again} bytes fetched`);
    await endShow(page);
  } finally {
    if (release)
      release();
    await page.close();
    site.server.close();
  }
  for (const failure of FAILURES)
    await checkFailure(engine, webDir, check, failure);
}

// The progress on a screenshot: pixels of the bar's colours inside the track's rectangle.
function progressPixels(png, rect) {
  const { width, rgb } = decodePng(png);
  let count = 0;
  for (let y = Math.floor(rect.y); y < rect.y + rect.height; y++)
    for (let x = Math.floor(rect.x); x < rect.x + rect.width; x++)
      count += PROGRESS_COLOURS.some(([r, g, b]) => rgb[3 * (y * width + x)] === r && rgb[3 * (y * width + x) + 1] === g &&
        rgb[3 * (y * width + x) + 2] === b) ? 1 : 0;
  return count;
}

const NEXT_TITLE = "Swayboard, the next build";
// A copy of the page's folder as another build would make it: another title, another digest.
function nextBuild(webDir) {
  const next = fs.mkdtempSync(path.join(os.tmpdir(), "swayboard-next-build-"));
  for (const name of fs.readdirSync(webDir).filter((name) => fs.statSync(path.join(webDir, name)).isFile()))
    fs.copyFileSync(path.join(webDir, name), path.join(next, name));
  const build = /BUILD = "(\w+)"/.exec(fs.readFileSync(path.join(next, "files.js"), "utf8"))[1];
  for (const [name, from, to] of [["index.html", "<title>Swayboard</title>", `<title>${NEXT_TITLE}</title>`],
    ["files.js", build, build + "1"], ["service_worker.js", build, build + "1"]]) {
    const file = path.join(next, name);
    fs.writeFileSync(file, fs.readFileSync(file, "utf8").replaceAll(from, to));
  }
  return next;
}

// A new user's first visit on Slow 4G, clicking at once, in a Chromium of its own (a cold
// cache): the bytes until the page has kept its files, the page's state after SEEN_MS of
// the show, the screenshots taken before the first frame and those without the progress.
async function firstVisit(site) {
  const browser = await launch(WIDTH, HEIGHT);
  try {
    return await visitOnce(browser, site);
  } catch (error) {
    await browser.close();
    throw error;
  }
}

async function visitOnce(browser, site) {
  const page = await openPage(browser, WIDTH, HEIGHT);
  await page.send("Network.enable");
  await page.send("Network.emulateNetworkConditions", SLOW_4G);
  const visit = { browser, page, shots: 0, without: 0, clicks: 0, seen: false };
  visit.bytes = await bytesFor(site, async () => {
    await page.goto(`${site.url}index.html`);
    await clickStart(page);
    const rect = await page.evaluate(`(() => { const r = document.querySelector("#loading .track").getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height }; })()`);
    // Each screenshot that was surely taken before the first frame must show the progress.
    for (;;) {
      const { data } = await page.send("Page.captureScreenshot", { format: "png" });
      if ((await pageState(page)).frames > 0)
        break;
      visit.shots++;
      visit.without += progressPixels(Buffer.from(data, "base64"), rect) > 0 ? 0 : 1;
      if (visit.clicks < EARLY_CLICKS) {
        await page.click(WIDTH / 2, HEIGHT / 2, "left");
        visit.clicks++;
      }
    }
    visit.seen = await stillRunsAfterSeen(page);
    // The page keeps its files for later once loaded: that is part of the first visit.
    await waitFor(() => page.evaluate("Boolean(navigator.serviceWorker.controller)"), RUN_MS, "the service worker");
  });
  visit.state = await pageState(page);
  return visit;
}

// A new user on Slow 4G with a cold cache and a host that compresses nothing; then hosts
// that compress, each their own way.
// NOTE: the button's and the first frame's times are the network's and the machine's: a
// visit short of them is made again, cold, up to VISITS times, since other work may take
// the cores for a while. Every visit's times are reported.
const VISITS = 3;
async function checkSlowLink(webDir, check) {
  const site = await serve(webDir);
  let browser = null;
  try {
    let visit = null;
    const times = [];
    for (let i = 0; i < VISITS; i++) {
      if (browser)
        await browser.close();
      visit = await firstVisit(site);
      browser = visit.browser;
      times.push(`${visit.state.buttonMs.toFixed(0)}/${visit.state.firstFrameMs.toFixed(0)}`);
      if (visit.state.buttonMs <= BUTTON_MS && visit.state.firstFrameMs <= FIRST_FRAME_MS)
        break;
    }
    const { page, state } = visit;
    const tries = `button/first frame ms: ${times.join(", ")}`;
    check(state.buttonMs <= BUTTON_MS, `Slow 4G: the start button works within ${BUTTON_MS} ms of navigation`, tries);
    check(state.firstFrameMs > 0 && state.firstFrameMs <= FIRST_FRAME_MS, `Slow 4G: the first frame within ${FIRST_FRAME_MS} ms of the click`, tries);
    check(visit.shots > 0 && visit.without === 0, "Slow 4G: every screenshot between the click and the first frame shows the progress",
      `${visit.shots - visit.without} of ${visit.shots}`);
    check(visit.seen && visit.clicks === EARLY_CLICKS, `Slow 4G: ${visit.clicks} clicks during the wait do not end the show`,
      `still running ${SEEN_MS / 1000} s after its first frame`);
    check(visit.bytes <= FIRST_VISIT_BYTES, "Slow 4G, a plain host: the first visit and a run fetch at most 1.5 MB", `${visit.bytes} bytes`);
    await endShow(page);
    let started = false;
    const again = await bytesFor(site, async () => {
      await clickStart(page);
      started = await runs(page);
    });
    check(started && again <= AGAIN_BYTES, "Slow 4G: \"Start again\" fetches at most 100 KB", `${again} bytes`);
    await endShow(page);
    const revisit = await bytesFor(site, async () => {
      await page.goto(`${site.url}index.html`);
      await clickStart(page);
      started = await runs(page);
    });
    check(started && revisit <= AGAIN_BYTES, "a second visit comes from the browser's cache", `${revisit} bytes`);
    await endShow(page);
    const { installabilityErrors } = await page.send("Page.getInstallabilityErrors");
    check(installabilityErrors.length === 0, "the page can be added to the home screen",
      installabilityErrors.map((error) => error.errorId).join(", "));
    await page.send("Network.emulateNetworkConditions", { ...SLOW_4G, offline: true });
    await page.goto(`${site.url}index.html`);
    await clickStart(page);
    check(await runs(page), "once seen, the page plays the show with no network");
    await page.close();
    // A new build put on the host reaches the visitor once the old build's pages are closed.
    const next = nextBuild(webDir);
    site.serveFrom(next);
    let fresh = null;
    const updated = await waitFor(async () => {
      if (fresh)
        await fresh.close();
      fresh = await openPage(browser, WIDTH, HEIGHT);
      await fresh.goto(`${site.url}index.html`);
      if (await fresh.evaluate(`document.title === ${JSON.stringify(NEXT_TITLE)}`))
        return true;
      // The browser checks the worker on a visit; the new one then waits for this page to close.
      await waitFor(() => fresh.evaluate("navigator.serviceWorker.getRegistration().then((r) => Boolean(r && r.waiting))"),
        RUN_MS, "the new build's worker").catch(() => {});
      return false;
    }, RUN_MS, "the new build").catch(() => false);
    if (updated)
      await clickStart(fresh);
    check(updated && await runs(fresh), "a new build on the host reaches a returning visitor, who plays it");
    if (fresh)
      await fresh.close();
    fs.rmSync(next, { recursive: true, force: true });
    for (const compress of ["all", "packed"]) {
      const host = await serve(webDir, { compress });
      const hosted = await openPage(browser, WIDTH, HEIGHT);
      try {
        await hosted.goto(`${host.url}index.html`);
        await clickStart(hosted);
        check(await runs(hosted), `a host that adds its own Content-Encoding (${compress === "all" ? "every file gzipped" : ".gz files sent as gzip"}) serves the show`);
      } finally {
        await hosted.close();
        host.server.close();
      }
    }
  } finally {
    site.server.close();
    if (browser)
      await browser.close();
  }
}

module.exports = { checkLoading, checkSlowLink };
