// pacing.h -- how long a frame lasts: the frame clock, the window's budget and the full-screen flip rule
#pragma once

#include <cstdint>

constexpr int FRAME_BUDGET_MS = 20; // a window runs at 50 frames per second at most

struct frame_clock {
    int32_t seconds;
    int32_t microseconds;
};

void clock_now(frame_clock* clock);
// Milliseconds from start to now, rounded towards zero.
int elapsed_ms(const frame_clock* start, const frame_clock* now);
// Milliseconds left of budget_ms since start at now; 0 when the frame is late.
int frame_rest_ms(const frame_clock* start, const frame_clock* now, int budget_ms);
// Sleeps out what is left of budget_ms since start.
void wait_frame_rest(const frame_clock* start, int budget_ms);

// Full screen follows the display by whole refreshes: each frame is flipped the same number
// of times, one refresh each, the number that brings the display's rate nearest the show's
// own by ratio (whole_refreshes in platform/refresh_cadence.h, the page's rule too). Where no
// whole number up to MOST_REFRESHES fits (flips that wait for nothing come back faster than any display
// refreshes) the loop is held to FRAME_BUDGET_MS (see pace_step).
constexpr int SHOW_FPS = 1000 / FRAME_BUDGET_MS; // the rate the show was made for
constexpr int MOST_REFRESHES = 8;      // a frame is flipped at most this many times
constexpr int BLOCK_FLIPS = 24;        // flips are judged in blocks of this many
constexpr int PROBE_EVERY_FRAMES = 4;  // while held, every this many frames the frame is flipped twice
static_assert(MOST_REFRESHES >= 2, "a held frame is flipped twice now and then");
static_assert(BLOCK_FLIPS >= 2, "a block is judged without its longest flip");

constexpr int NOTHING_NEW = -1; // the last block found what is followed
constexpr int FIRST_BLOCK = -2; // no block judged yet: the first decides alone

struct flip_pacing {
    int refreshes;   // following: each frame is flipped this many times; 0: held to FRAME_BUDGET_MS
    int finding;     // what the last block found, where that differs from refreshes; NOTHING_NEW; FIRST_BLOCK
    int block_flips; // flips judged so far in the current block, their milliseconds and the longest
    int block_ms;
    int block_longest;
    int held_frames; // while held: frames since the hold began
};
// Follows every flip until the first blocks are judged.
constexpr flip_pacing PACING_AT_START = {1, FIRST_BLOCK, 0, 0, 0, 0};

// How many refreshes each frame lasts on a display of refresh_mhz (thousandths of a hertz);
// 0 where no whole number gives a rate within the bounds.
int refreshes_per_frame(long long refresh_mhz);
// How many times this frame is to be flipped.
int frame_flips(const flip_pacing* pacing);
// One full-screen frame's step, frame-exact and without a display. flip_ms[i] is the time up
// to the return of the frame's flip i: the first from the frame's start, each repeat from the
// flip before it, with no sleep of ours in any. Returns 1 when the loop is held (the rest of
// FRAME_BUDGET_MS is slept out now), 0 when it follows the display.
int pace_step(flip_pacing* pacing, const int* flip_ms, int flips);
