// bass_page.h -- the page's sound buffers as its scripts read them; cmake/web.cmake writes these numbers into constants.js
#pragma once

// NOTE: each number stands as `constexpr int NAME = number;` on a line of its own: that is
// the form the build reads.

// Web Audio plays floats: a 16-bit sample s sounds as s / SAMPLE_FULL_SCALE (exact, since
// every such quotient is a float).
constexpr int SAMPLE_FULL_SCALE = 32768;
// Web Audio renders this many frames at a time.
constexpr int RENDER_QUANTUM_FRAMES = 128;
// The sound worklet's render buffer is planar: channel c's floats start at
// c * WORKLET_PLANE_FRAMES, so one call renders at most this many frames; a browser that
// asks for more in one quantum is served in parts.
constexpr int WORKLET_PLANE_FRAMES = 1024;
static_assert(WORKLET_PLANE_FRAMES % RENDER_QUANTUM_FRAMES == 0, "a plane holds whole render quanta");
