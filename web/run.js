// run.js -- the page's run of the show: the start panel, the loading shown, a fresh instance of the show for every run, and the test mode
//
// index.html?seed=S&frames=N is the test mode: no panel and no sound, the canvas at 1x in
// the top-left corner, frames 1 to N unpaced, then the title "frame N".
import { layOut } from "./layout.js";
import { run, showRegion, frameShown } from "./frames.js";
import { touchScreen, nextEvent, listen, holdStill } from "./input.js";
import { useWorkletCode, openSound } from "./sound.js";
import { onProgress, loadShow, loadedSound, keepForLater } from "./load.js";

const stage = document.getElementById("stage");
const canvas = document.getElementById("show");
const panel = document.getElementById("panel");
const startButton = document.getElementById("start");
const status = document.getElementById("status");
const stageLoading = document.getElementById("loading");
const params = new URLSearchParams(location.search);
const testMode = params.has("seed") && params.has("frames");

// Full screen where the browser can put an element there (a phone's Safari cannot).
const fullscreen = {
  able: Boolean(document.fullscreenEnabled || document.webkitFullscreenEnabled),
  element: () => document.fullscreenElement || document.webkitFullscreenElement,
  enter: () => (stage.requestFullscreen || stage.webkitRequestFullscreen).call(stage),
  exit: () => (document.exitFullscreen || document.webkitExitFullscreen).call(document),
};

// Asks for full screen or out of it; a refusal, however it comes, leaves the show where it is.
function askFullscreen(call) {
  try {
    Promise.resolve(call()).catch(() => {});
  } catch (error) {
    // an older browser that throws instead of refusing
  }
}

const layOutNow = () => layOut(stage, canvas, testMode);
window.addEventListener("resize", layOutNow);
for (const kind of ["fullscreenchange", "webkitfullscreenchange"])
  document.addEventListener(kind, layOutNow);

// The loading's words and bar, on the panel and on the stage alike.
// The panel's goes once all is loaded (the stage's is seen only while a run starts); a
// failure stays in words until it is tried again.
onProgress(({ arrived, total, done, failed }) => {
  const percent = total ? Math.min(100, Math.floor(100 * arrived / total)) : 0;
  document.getElementById("panel-loading").hidden = done;
  for (const place of document.querySelectorAll(".progress")) {
    place.querySelector(".bar").style.width = (done ? 100 : percent) + "%";
    place.querySelector(".words").textContent = failed || (done ? "Starting the show…" : `Loading the show… ${percent} %`);
    place.classList.toggle("failed", Boolean(failed));
  }
});

let listening = false;
function showPanel(words, button) {
  stageLoading.hidden = true;
  if (listening)
    listen(false);
  listening = false;
  if (fullscreen.element())
    askFullscreen(fullscreen.exit);
  status.textContent = words;
  status.hidden = !words;
  startButton.textContent = button;
  panel.hidden = false;
}

function ended(frames) {
  run.running = false;
  if (testMode) {
    document.title = "frame " + frames;
    return;
  }
  showPanel("The show has ended.", touchScreen ? "Tap to start again" : "Start again");
}

// The show's first frame is on screen: from now on the stage's input is the show's.
// NOTE: nothing before it is, so a click into the loading screen cannot end an unseen show.
function firstFrame() {
  stageLoading.hidden = true;
  if (!testMode)
    listen(true, stage);
  listening = !testMode;
}

function start() {
  if (run.running || run.pending)
    return;
  run.pending = true;
  run.framesShown = 0;
  run.firstFrameMs = 0;
  run.startedAt = performance.now();
  const module = {
    arguments: testMode ? ["--seed", params.get("seed"), "--frames", params.get("frames")] : [],
    showRegion,
    frameShown() {
      if (run.framesShown === 0)
        firstFrame();
      frameShown();
    },
    nextEvent,
    fullScreen: () => Boolean(fullscreen.element()),
    showEnded: ended,
  };
  const loaded = loadShow({ withSound: !testMode });
  if (!testMode)
    useWorkletCode(loadedSound());
  // NOTE: opened within the click itself, since a browser lets sound start only there.
  module.swayAudio = testMode ? null : openSound(module);
  if (!testMode) {
    panel.hidden = true;
    stageLoading.hidden = false;
    if (fullscreen.able && document.querySelector("input[name=view]:checked").value === "full")
      askFullscreen(fullscreen.enter);
  }
  loaded.then((showCode) => {
    run.pending = false;
    run.running = true;
    module.instantiateWasm = (imports, done) => {
      WebAssembly.instantiate(showCode, imports).then((instance) => done(instance, showCode));
      return {};
    };
    window.createSwayboard(module);
  }, (error) => {
    run.pending = false;
    if (module.swayAudio)
      module.swayAudio.close();
    if (testMode)
      document.title = "failed: " + error.message;
    else
      showPanel("", "Try again");
  });
}

layOutNow();
if (testMode) {
  document.body.classList.add("test");
  panel.hidden = true;
  document.title = "running";
  start();
} else {
  holdStill();
  document.getElementById("views").hidden = !fullscreen.able;
  if (touchScreen) {
    startButton.textContent = "Tap to start";
    document.getElementById("hint").textContent = "A tap ends the show.";
  }
  // Fetched and compiled from now on, so that a click starts the show at once; a click
  // before then shows how far the loading is until the show's first frame.
  loadShow({ withSound: true }).then(keepForLater, () => {
    if (!run.pending)
      showPanel("", "Try again");
  });
  startButton.addEventListener("click", start);
  startButton.disabled = false;
  run.buttonMs = performance.now();
}
