// cadence.js -- how the page's frames meet the display's refreshes: a probe at every animation frame, and its figures
//
// The probe runs before the page's own script (and before any other script that wraps
// requestAnimationFrame) and, at every animation frame while
// window.cadenceProbe.on is set, notes the frame's time, how many frames the page has put
// so far and the time of the refresh the latest went out at. A frame's hold is judged by
// that time, the page's own, since a busy browser may run the probe's callback after the
// show's in one refresh and before it in the next.
"use strict";

const cadenceProbeScript = `(() => {
  const probe = window.cadenceProbe = { on: false, samples: [] };
  const animationFrame = window.requestAnimationFrame.bind(window); // as the browser gives it
  const tick = (time) => {
    if (probe.on && window.swayboard)
      probe.samples.push([time, window.swayboard.framesShown, window.swayboard.shownAt]);
    animationFrame(tick);
  };
  animationFrame(tick);
})()`;

// The probe's samples taken so far, and a fresh start; resolves to [[time, frames, shownAt], ...].
const takeSamples = (page) => page.evaluate(`(() => {
  const samples = window.cadenceProbe.samples;
  window.cadenceProbe.samples = [];
  return samples;
})()`);

// Figures of a run of samples: the refresh rate (from the median interval between animation
// frames), frames a second, frames put and never shown (more than one put between two
// refreshes) a second, and how many frames stayed on screen how many refreshes.
function cadenceFigures(samples) {
  const intervals = samples.slice(1).map(([time], i) => time - samples[i][0]).sort((a, b) => a - b);
  const period = intervals[intervals.length >> 1];
  const seconds = (samples[samples.length - 1][0] - samples[0][0]) / 1000;
  const holds = new Map();
  let frames = 0, lost = 0, lastPut = -1;
  for (let i = 1; i < samples.length; i++) {
    const put = samples[i][1] - samples[i - 1][1];
    if (put <= 0)
      continue;
    frames += put;
    lost += put - 1;
    if (lastPut >= 0) {
      const hold = Math.round((samples[i][2] - samples[lastPut][2]) / period);
      holds.set(hold, (holds.get(hold) || 0) + 1);
    }
    lastPut = i;
  }
  const held = (refreshes) => (frames ? (holds.get(refreshes) || 0) / frames : 0);
  const text = `${(frames / seconds).toFixed(1)} fps at ${(1000 / period).toFixed(1)} Hz over ${seconds.toFixed(1)} s, ` +
    `${(lost / seconds).toFixed(2)} a second never shown, refreshes held:frames ` +
    [...holds.keys()].sort((a, b) => a - b).map((hold) => `${hold}:${holds.get(hold)}`).join(" ");
  return { hz: 1000 / period, fps: frames / seconds, lostPerSecond: lost / seconds, held, text };
}

module.exports = { cadenceProbeScript, takeSamples, cadenceFigures };
