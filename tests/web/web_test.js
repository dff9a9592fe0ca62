// web_test.js -- the page in Chromium, Firefox and WebKit: its frames against the recorder's, the input that ends the show, the sound heard, the pace, the loading
//
//   node tests/web/web_test.js WEB_DIR SWAYBOARD_CAPTURE [ENGINE...]
//
// WEB_DIR holds the page's files (`make web`); ENGINE is Chromium, Firefox or WebKit (all
// three by default), one after another; stress-ng gives the load. Prints one line per
// check, named by its engine, and ends with "N passed, N failed"; exits non-zero when a
// check failed.
"use strict";
const { execFileSync, spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { serve, waitFor, clickStart, soundTapScript } = require("./browser.js");
const { ENGINES, launchEngine } = require("./engines.js");
const { pageConstants, SOUND_NAMES } = require("./sound_constants.js");
const { decodePng } = require("./png.js");
const { checkLoading, checkSlowLink } = require("./loading.js");
const { cadenceProbeScript, takeSamples, cadenceFigures } = require("./cadence.js");

const [webDir, capture, ...engineNames] = process.argv.slice(2);
const SOUND = pageConstants(webDir, ...SOUND_NAMES);
const SOUND_RATE = SOUND.OUTPUT_RATE, CHANNELS = SOUND.OUTPUT_CHANNELS, QUANTUM = SOUND.RENDER_QUANTUM_FRAMES;
const { SCREEN_WIDTH: WIDTH, SCREEN_HEIGHT: HEIGHT } = pageConstants(webDir, "SCREEN_WIDTH", "SCREEN_HEIGHT");
const SOUND_FRAMES = 2 * SOUND_RATE; // two seconds of the tune compared
const LOAD_SECONDS = 30;             // the tune played beside CPU-bound load, unbroken
// The show's pace beside the load, frames a second against the page's clock: 50, give or
// take a frame, over the whole run or over a span of PACE_SPAN_MS of it. Where the browser
// itself refreshes less often than that beside the load, a frame at REFRESH_SHARE of the
// refreshes it gives at least: the page puts each frame at a refresh.
const MIN_FPS = 48, MAX_FPS = 52;
const REFRESH_SHARE = 0.95;
const PACE_SPAN_MS = 10000;
const PACE_POLL_MS = 500;
const PACE_WAIT_MS = 120000; // how long a run short of them waits for such a span
// Frames at several seeds and points in the show, the last well into its second minute.
const FRAME_CASES = [
  { seed: 1, frame: 1 },
  { seed: 1, frame: 250 },
  { seed: 7, frame: 1500 },
  { seed: 4242, frame: 3000 },
];
const RUN_MS = 600000; // generous: the machine may be busy
// The frames at the display's refreshes: each engine at a refresh rate (Firefox's simulated by
// layout.frame_rate, Chromium's headless display is 60 Hz) and in a view, measured over spans
// of CADENCE_SPAN_MS; a span that falls short (other work may take the page's share for a
// while) is measured again, up to CADENCE_WAIT_MS. A short span finds the quiet moments of a
// busy machine; a wrong cadence holds in none. Full screen holds each frame a whole number
// of refreshes; the page puts 50 a second, none of them never shown.
const CADENCE_SPAN_MS = 5000;
const CADENCE_WAIT_MS = 180000;
const CADENCE_CASES = [
  { engine: "Chromium", hz: 60, view: "full", fps: [57, 62], refreshes: 1, share: 0.97 },
  { engine: "Firefox", hz: 60, view: "full", fps: [57, 62], refreshes: 1, share: 0.97 },
  { engine: "Firefox", hz: 144, view: "full", fps: [46, 50], refreshes: 3, share: 0.95 },
  { engine: "Firefox", hz: 50, view: "page", fps: [48, 52], maxLost: 0.1 },
];
const SLOW_SECONDS = 5;  // timers held back as in a hidden tab, this long in sound heard

// While window.slowTimers is set, the page is held back as a browser holds a tab that is not
// in front: its timers wait at least a second, and its animation frames wait until it is let go.
const SLOW_TIMERS_SCRIPT = `(() => {
  const animationFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = function (callback) {
    return animationFrame.call(window, function held(time) {
      if (window.slowTimers)
        animationFrame.call(window, held);
      else
        callback(time);
    });
  };
  const timeout = window.setTimeout, interval = window.setInterval;
  window.setTimeout = function (handler, delay, ...rest) {
    return timeout.call(window, handler, window.slowTimers ? Math.max(1000, Number(delay) || 0) : delay, ...rest);
  };
  // An interval already running is held back too: it skips its turns within the second.
  window.setInterval = function (handler, delay, ...rest) {
    let last = 0;
    return interval.call(window, (...args) => {
      const now = performance.now();
      if (window.slowTimers && now - last < 1000)
        return;
      last = now;
      handler(...args);
    }, delay, ...rest);
  };
})()`;

let passed = 0, failed = 0, engineName = "";
let groupChecks = null; // while a group of checks runs, its results wait here
function check(ok, what, detail) {
  const result = { ok, line: `${ok ? "ok  " : "FAIL"} ${engineName}: ${what}${detail ? ` (${detail})` : ""}` };
  if (groupChecks)
    groupChecks.push(result);
  else
    tell(result);
}
function tell({ ok, line }) {
  if (ok)
    passed++;
  else
    failed++;
  console.log(line);
}

// The canvas's pixels as RGB bytes (and whether every one is opaque).
async function canvasPixels(page) {
  const encoded = await page.evaluate(`(() => {
    const pixels = document.getElementById("show").getContext("2d").getImageData(0, 0, ${WIDTH}, ${HEIGHT}).data;
    let text = "";
    for (let i = 0; i < pixels.length; i += 0x8000)
      text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
    return btoa(text);
  })()`);
  const rgba = Buffer.from(encoded, "base64"), rgb = Buffer.alloc(WIDTH * HEIGHT * 3);
  let opaque = true;
  for (let i = 0; i < WIDTH * HEIGHT; i++) {
    rgba.copy(rgb, i * 3, i * 4, i * 4 + 3);
    opaque = opaque && rgba[i * 4 + 3] === 255;
  }
  return { rgb, opaque };
}

function firstDifference(a, b) {
  for (let i = 0; i < a.length; i++) {
    if (a[i] !== b[i]) {
      const pixel = Math.floor(i / 3);
      return `first differing pixel at ${pixel % WIDTH},${Math.floor(pixel / WIDTH)}`;
    }
  }
  return "";
}

// The recorder's frame of each case, made once for every engine.
function recordedFrames(work) {
  return FRAME_CASES.map(({ seed, frame }) => {
    const dir = path.join(work, `seed-${seed}`);
    execFileSync(capture, ["--seed", `${seed}`, "--frames", `${frame}`, "--from", `${frame}`, "--png", dir],
      { stdio: ["ignore", "ignore", "inherit"], env: { ...process.env, SDL_VIDEODRIVER: "dummy" } });
    return decodePng(path.join(dir, `frame-${String(frame).padStart(6, "0")}.png`));
  });
}

async function checkFrames(page, site, expectedFrames) {
  for (const [i, { seed, frame }] of FRAME_CASES.entries()) {
    const expected = expectedFrames[i];
    await page.goto(`${site}index.html?seed=${seed}&frames=${frame}`);
    await waitFor(() => page.evaluate(`document.title === "frame ${frame}"`), RUN_MS, `frame ${frame} of seed ${seed}`);
    const { rgb, opaque } = await canvasPixels(page);
    const same = expected.width === WIDTH && expected.height === HEIGHT && rgb.equals(expected.rgb);
    check(same && opaque, `seed ${seed}, frame ${frame}: the canvas is the recorder's frame, byte for byte`,
      same ? (opaque ? "" : "the canvas is not opaque") : firstDifference(rgb, expected.rgb));
  }
}

const isRunning = (page) => page.evaluate("window.swayboard.running");
const framesShown = (page) => page.evaluate("window.swayboard.framesShown");
// The frames shown so far and the page's clock, read together, and the browser's animation
// frames so far where the cadence probe counts them (cadence.js; 0 without it).
const framesAndClock = (page) => page.evaluate(
  "[window.swayboard.framesShown, performance.now(), window.cadenceProbe ? window.cadenceProbe.samples.length : 0]");

// Starts the show in a view ("page" unless told "full") and waits for it to draw a few frames.
async function startShow(page, view = "page") {
  await clickStart(page, view);
  await waitFor(async () => (await framesShown(page)) > 25 && (await isRunning(page)), RUN_MS, "the show's first frames");
}

// True when the show goes on for another 50 frames (it is still running after them).
async function keepsRunning(page) {
  const from = await framesShown(page);
  await waitFor(async () => (await framesShown(page)) > from + 50 || !(await isRunning(page)), RUN_MS, "50 more frames");
  return isRunning(page);
}

async function endsShow(page) {
  await waitFor(async () => !(await isRunning(page)), RUN_MS, "the show to end");
  return page.evaluate(`document.getElementById("status").textContent`);
}

// The tune's first two seconds as the recorder mixes them, from the start of the render
// quantum that holds its first sound: where a tap's recording starts.
function recordedTune(work) {
  const wav = path.join(work, "sound.wav");
  execFileSync(capture, ["--seed", "1", "--seconds", `${SOUND_FRAMES / SOUND_RATE + 1}`, "--audio", wav],
    { stdio: ["ignore", "ignore", "inherit"], env: { ...process.env, SDL_VIDEODRIVER: "dummy" } });
  const bytes = fs.readFileSync(wav);
  const samples = new Int16Array(bytes.buffer.slice(bytes.byteOffset + 44, bytes.byteOffset + bytes.length));
  let first = 0;
  while (first < samples.length && samples[first] === 0)
    first++;
  const from = Math.floor(first / CHANNELS / QUANTUM) * QUANTUM * CHANNELS;
  return samples.subarray(from, from + CHANNELS * SOUND_FRAMES);
}

async function checkInputAndSound(page, site, expectedTune) {
  await page.goto(`${site.withScripts(soundTapScript(SOUND, { recordFrames: SOUND_FRAMES }))}index.html`);
  await startShow(page);
  const middle = [WIDTH / 2, HEIGHT / 2];
  await page.click(middle[0], middle[1], "middle");
  check(await keepsRunning(page), "a middle click does not end the show");
  await page.key("down", "a");
  check(await keepsRunning(page), "a key press does not end the show");

  // The sound that reached the page's output, against the recorder's mix of the same tune.
  const heard = await waitFor(async () => {
    const tap = await page.evaluate("window.soundTap.read()");
    return tap && tap.samples.length === CHANNELS * SOUND_FRAMES && tap;
  }, RUN_MS, "two seconds of the tune").catch(() => null);
  await page.key("up", "a");
  const status = await endsShow(page);
  check(/ended/.test(status), "a key release ends the show, and the page says so", status);

  const samples = heard ? heard.samples : [];
  let loudest = 0, mismatch = samples.length ? "" : "nothing heard";
  samples.forEach((sample, i) => {
    loudest = Math.max(loudest, Math.abs(sample));
    if (!mismatch && sample !== expectedTune[i])
      mismatch = `frame ${Math.floor(i / CHANNELS)}, channel ${i % CHANNELS}: ${sample} against ${expectedTune[i]}`;
  });
  check(heard && heard.rate === SOUND_RATE, `the sound is played at ${SOUND_RATE} Hz`, heard ? `${heard.rate} Hz` : "");
  check(loudest > 1000, "the sound is heard and is not silent", `peak ${loudest}`);
  check(!mismatch, "the sound is the recorder's mix of the tune, sample for sample", mismatch || "2 s");

  // Start again, then end with a left click.
  await startShow(page);
  check(await keepsRunning(page), "the page starts the show again, and the starting click does not end it");
  await page.click(middle[0], middle[1], "left");
  check(/ended/.test(await endsShow(page)), "a left click ends the show");
}

// The tap's count once it has heard at least seconds of the tune (null if it never does).
function heardFor(page, seconds) {
  return waitFor(async () => {
    const read = await page.evaluate("window.soundTap.read()");
    return read && read.quanta * QUANTUM >= seconds * SOUND_RATE && read;
  }, RUN_MS, `${seconds} s of the tune`).catch(() => null);
}

// Held back as a hidden tab the tune plays on unbroken while the show waits (a frame
// already on its way at most); let go, the show goes on at its own pace, with no burst of frames.
async function checkSlowedTimers(page, before) {
  await page.evaluate("window.slowTimers = true");
  const [slowFrom] = await framesAndClock(page);
  const slowed = await heardFor(page, before.quanta * QUANTUM / SOUND_RATE + SLOW_SECONDS);
  const [slowTo] = await framesAndClock(page);
  await page.evaluate("window.slowTimers = false");
  const [from, fromMs] = await framesAndClock(page);
  const [to, toMs] = await waitFor(async () => {
    const now = await framesAndClock(page);
    return now[0] >= from + 100 && now;
  }, RUN_MS, "100 frames after the timers are let go");
  const held = slowTo - slowFrom, rate = 1000 * (to - from) / (toMs - fromMs);
  check(slowed && slowed.silent === before.silent && held <= 1 && rate < 55,
    "held back as a hidden tab the tune plays on while the show waits, and the show then goes on without a burst",
    `${slowed ? slowed.silent - before.silent : "no"} silent quanta, ${held} frames while held, then ${rate.toFixed(1)} frames a second`);
}

// Frames and animation frames a second from sample a to b of framesAndClock.
const rates = (a, b) => ({ fps: 1000 * (b[0] - a[0]) / (b[1] - a[1]), refreshes: 1000 * (b[2] - a[2]) / (b[1] - a[1]) });
// Whether rates keep the show's pace: 50 a second, or a frame at nearly every refresh the browser gives.
const keepsPace = ({ fps, refreshes }) => fps >= Math.min(MIN_FPS, REFRESH_SHARE * refreshes) && fps <= MAX_FPS;
const paceText = ({ fps, refreshes }) => `${fps.toFixed(1)} at ${refreshes.toFixed(1)} animation frames a second`;

// The rates over the latest PACE_SPAN_MS of samples (null before there are so many).
function spanRate(samples) {
  const last = samples[samples.length - 1];
  for (let i = samples.length - 1; i >= 0; i--)
    if (last[1] - samples[i][1] >= PACE_SPAN_MS)
      return rates(samples[i], last);
  return null;
}

// Played beside two CPU-bound processes, the tune reaches the output with no quantum of
// silence once it has begun (it has none of its own after its first sample), and the show
// keeps its 50 frames a second (or, where the browser's own refreshes fall below that, as
// WebKit's software compositing does here, puts a frame at nearly every one). In Chromium
// the tune then plays on throttled too, as on a slow laptop or a phone, where a page that
// mixes on its own thread drops out; the show's pace there is the CPU's, not the page's, so
// only the sound is checked.
// NOTE: other work beside this run (another run's load, say) may take the page's share of
// the cores for a while. So a run short of its pace waits, with its load still on, for a
// span of PACE_SPAN_MS that keeps it; a span faster than MAX_FPS is a burst and fails.
async function checkUnderLoad(page, site, throttles) {
  await page.goto(`${site.withScripts(cadenceProbeScript, soundTapScript(SOUND), SLOW_TIMERS_SCRIPT)}index.html`);
  let load = null, begun = null, tap = null, from = null, to = null, throttled = null;
  let held = null, fastest = 0, sampling = null;
  const samples = [];
  try {
    // NOTE: the load starts once the show has: WebKitGTK's audio can hang for good as a
    // context starts (see inGroup), far more often when the start is starved of the cores.
    await startShow(page);
    await page.evaluate("window.cadenceProbe.on = true");
    load = spawn("stress-ng", ["--cpu", "2", "--timeout", `${RUN_MS / 1000}`], { stdio: "ignore" });
    begun = await heardFor(page, 0);
    from = await framesAndClock(page);
    sampling = setInterval(() => framesAndClock(page).then((sample) => {
      samples.push(sample);
      const rate = spanRate(samples);
      if (rate !== null) {
        fastest = Math.max(fastest, rate.fps);
        if (held === null && keepsPace(rate))
          held = rate;
      }
    }, () => {}), PACE_POLL_MS);
    tap = begun && await heardFor(page, begun.quanta * QUANTUM / SOUND_RATE + LOAD_SECONDS);
    to = await framesAndClock(page);
    if (tap && !keepsPace(rates(from, to)))
      await waitFor(() => held !== null || fastest > MAX_FPS, PACE_WAIT_MS, "a span at the show's pace").catch(() => {});
    clearInterval(sampling);
    if (tap && throttles) {
      await page.send("Emulation.setCPUThrottlingRate", { rate: 4 });
      throttled = await heardFor(page, tap.quanta * QUANTUM / SOUND_RATE + LOAD_SECONDS);
      await page.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    }
  } finally {
    clearInterval(sampling);
    if (load)
      load.kill();
  }
  check(tap && tap.silent === begun.silent, `played ${LOAD_SECONDS} s beside stress-ng --cpu 2, the tune is never silent`,
    tap ? `${tap.silent - begun.silent} silent quanta of ${tap.quanta - begun.quanta}` : "nothing heard");
  const whole = tap ? rates(from, to) : { fps: 0, refreshes: 0 };
  check((keepsPace(whole) || held !== null) && fastest <= MAX_FPS,
    "beside stress-ng --cpu 2, the show keeps its 50 frames a second, or a frame at every refresh the browser gives",
    `${paceText(whole)} over ${tap ? ((to[1] - from[1]) / 1000).toFixed(1) : 0} s` +
    (keepsPace(whole) ? "" : `, then ${held !== null ? paceText(held) : "never at its pace"} over ${PACE_SPAN_MS / 1000} s`) +
    `; the fastest ${PACE_SPAN_MS / 1000} s ${fastest.toFixed(1)}`);
  if (throttles) {
    check(throttled && throttled.silent === 0, `played ${LOAD_SECONDS} s more beside it under 4x CPU throttling, the tune is never silent`,
      throttled ? `${throttled.silent} silent quanta in all ${throttled.quanta}, the longest run ${throttled.longestSilent}` : "nothing heard");
  }
  const last = throttled || tap;
  if (last)
    await checkSlowedTimers(page, last);
  await page.click(WIDTH / 2, HEIGHT / 2, "left");
  await endsShow(page);
}

// In a browser without AudioWorklet, the page still plays the tune from its own queue.
async function checkFallback(page, site) {
  await page.goto(`${site.withScripts(soundTapScript(SOUND, { hideWorklet: true }))}index.html`);
  await startShow(page);
  const queued = await heardFor(page, 1);
  check(queued, "without AudioWorklet the page plays the tune from its own queue",
    queued ? `${queued.quanta} quanta heard, ${queued.silent} silent` : "nothing heard");
  await page.click(WIDTH / 2, HEIGHT / 2, "left");
  await endsShow(page);
}

// Whether a span's figures hold a case's bars (the display at its rate, give or take 5 %).
function cadenceHolds(figures, c) {
  return Math.abs(figures.hz / c.hz - 1) < 0.05 && figures.fps >= c.fps[0] && figures.fps <= c.fps[1] &&
    (c.refreshes === undefined || figures.held(c.refreshes) >= c.share) &&
    (c.maxLost === undefined || figures.lostPerSecond <= c.maxLost);
}

// The show in a browser of its own at the case's refresh rate and view: per refresh, how many
// frames the page put.
async function checkCadence(site, c) {
  const engine = await launchEngine(c.engine, WIDTH, HEIGHT,
    c.engine === "Firefox" ? { prefs: { "layout.frame_rate": c.hz } } : {});
  try {
    await inPage(engine, async (page) => {
      await page.goto(`${site.withScripts(cadenceProbeScript)}index.html`);
      await startShow(page, c.view);
      const full = await page.evaluate("Boolean(document.fullscreenElement)");
      await page.evaluate("window.cadenceProbe.on = true");
      let figures = null, samples = [];
      for (const end = Date.now() + CADENCE_WAIT_MS; !(figures && cadenceHolds(figures, c)) && Date.now() < end;) {
        samples = [];
        await waitFor(async () => {
          samples.push(...await takeSamples(page));
          return samples.length > 1 && samples[samples.length - 1][0] - samples[0][0] >= CADENCE_SPAN_MS;
        }, RUN_MS, `${CADENCE_SPAN_MS / 1000} s of refreshes`);
        figures = cadenceFigures(samples);
      }
      const bars = `${c.fps[0]} to ${c.fps[1]} fps` +
        (c.refreshes ? `, ${c.share * 100} % of frames held ${c.refreshes} refresh${c.refreshes > 1 ? "es" : ""}` : "") +
        (c.maxLost !== undefined ? `, at most ${c.maxLost} frames a second never shown` : "");
      check(full === (c.view === "full") && cadenceHolds(figures, c),
        `${full ? "full screen" : "in the page"} at ${c.hz} Hz: ${bars}`, figures.text);
      await page.click(WIDTH / 2, HEIGHT / 2, "left");
      await endsShow(page);
    });
  } finally {
    await engine.close();
  }
}

// A group of checks against browser.engine. A browser that stops answering (WebKitGTK's web
// process has hung for good in its own audio pipeline, its GStreamer state change and its
// worklet thread waiting on each other, about once in 30 starts of the sound tap beside
// load) is said so and replaced, and the group runs once more in the new one; the results
// of its first run are dropped.
async function inGroup(browser, group) {
  for (let attempt = 1; ; attempt++) {
    groupChecks = [];
    let error = null;
    try {
      await group(browser.engine);
    } catch (thrown) {
      error = thrown;
    }
    const results = groupChecks;
    groupChecks = null;
    const stuck = error && error.unanswered ? error : browser.engine.unanswered();
    if (stuck && attempt === 1) {
      console.log(`note ${engineName}: the browser stopped answering (${stuck.message}); the group runs again in a new one`);
      await browser.engine.close().catch(() => {});
      browser.engine = null;
      browser.engine = await launchEngine(engineName, WIDTH, HEIGHT);
      continue;
    }
    results.forEach(tell);
    if (error)
      throw error;
    return;
  }
}

// Each group of checks in a page of its own, closed after it.
async function inPage(engine, checks) {
  const page = await engine.openPage(WIDTH, HEIGHT);
  try {
    await checks(page);
  } finally {
    await page.close();
  }
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "swayboard-web-test-"));
  const site = await serve(webDir);
  try {
    const expectedFrames = recordedFrames(work), expectedTune = recordedTune(work);
    for (const name of engineNames.length ? engineNames : ENGINES) {
      engineName = name;
      const browser = { engine: null };
      try {
        browser.engine = await launchEngine(name, WIDTH, HEIGHT);
        await inGroup(browser, (engine) => inPage(engine, (page) => checkFrames(page, site.url, expectedFrames)));
        await inGroup(browser, (engine) => inPage(engine, (page) => checkInputAndSound(page, site, expectedTune)));
        await inGroup(browser, (engine) => inPage(engine, (page) => checkUnderLoad(page, site, engine.chromium)));
        await inGroup(browser, (engine) => inPage(engine, (page) => checkFallback(page, site)));
        await inGroup(browser, (engine) => checkLoading(engine, webDir, check));
      } catch (error) {
        check(false, "the checks ran to the end", error.message);
      } finally {
        if (browser.engine)
          await browser.engine.close().catch((error) => check(false, "the browser closed", error.message));
      }
      for (const c of CADENCE_CASES.filter((c) => c.engine === name))
        await checkCadence(site, c).catch((error) => check(false, `the cadence at ${c.hz} Hz was measured`, error.message));
    }
    if (!engineNames.length || engineNames.includes("Chromium")) {
      engineName = "Chromium";
      await checkSlowLink(webDir, check).catch((error) => check(false, "the slow link's checks ran to the end", error.message));
    }
  } catch (error) {
    check(false, "the recorder made the frames and the tune to compare with", error.message);
  } finally {
    site.server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}
main();
