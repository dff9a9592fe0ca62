// sound_constants.js -- the page's sound numbers that the web checks and the bench count with, read from the constants.js the build wrote
"use strict";
const fs = require("fs");
const path = require("path");

// The named `export const NAME = number;` lines of WEB_DIR/constants.js, as { NAME: number };
// throws when one is not there, so that no check counts with a missing number.
function pageConstants(webDir, ...names) {
  const text = fs.readFileSync(path.join(webDir, "constants.js"), "utf8");
  const constants = {};
  for (const name of names) {
    const found = text.match(new RegExp(`^export const ${name} = (\\d+);`, "m"));
    if (!found)
      throw new Error(`${webDir}/constants.js has no number ${name}`);
    constants[name] = Number(found[1]);
  }
  return constants;
}

// What the sound tap (browser.js) and the checks of the sound count with.
const SOUND_NAMES = ["OUTPUT_RATE", "OUTPUT_CHANNELS", "SAMPLE_FULL_SCALE", "RENDER_QUANTUM_FRAMES"];

module.exports = { pageConstants, SOUND_NAMES };
