// cadence_display.h -- a stand-in display of a chosen refresh rate on a simulated clock, linked instead of the platform's
//
// It provides everything platform/os.h and platform/video.h declare. Time passes only as the
// display and the sleeps make it pass: a frame's drawing costs DRAW_MS, a flip returns at
// the display's next refresh after that (or at once where the display does not wait), and a
// sleep lasts what it was asked plus SLEEP_LATE_MS. So what a test sees does not depend on
// how busy the machine is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr double DRAW_MS = 2.0;
constexpr double SLEEP_LATE_MS = 0.1;

// What the display saw of each frame that changed the picture.
struct shown_frame {
    double at_ms;        // when the flip that showed it returned, on the simulated clock
    long long refresh;   // the refresh it was first shown at (0 where the display does not wait)
    uint64_t picture;    // a hash of the picture, for the first frames only (0 after)
};

// From now on the display refreshes at hz (0: its flips wait for nothing), and the show is
// asked to end (a key release) once the simulated clock passes end_ms from now; the first
// hashed frames' pictures are hashed.
void simulate_display(double hz, double end_ms, size_t hashed);
// The simulated clock now, in milliseconds.
double simulated_now();
// Every frame shown since simulate_display, and how many frames the show drew.
const std::vector<shown_frame>& shown_frames();
int drawn_frames();
// A hash of the 32-bit surface's picture.
uint64_t picture_hash(const void* pixels, int width, int height, int pitch);
