// refresh_cadence.h -- at which of the display's refreshes each frame goes out: a whole number of refreshes a frame, or a frame rate spread over them
//
// Plain arithmetic on the times of the refreshes, stepped once a refresh and tested without
// a display. Where the display tells when it refreshes (a web page's animation frames) the
// platform's video layer asks cadence_step at each refresh whether the frame it holds goes
// out there.
#pragma once

// The frame rates a whole number of refreshes may give: a display whose refresh no whole
// number brings within these (80 or 85 Hz, say) is given the frame rate spread instead.
constexpr int WHOLE_RATE_LOWEST = 45;
constexpr int WHOLE_RATE_HIGHEST = 75;
// Percent a measured rate may be off its nominal rate and still count as it: 74.9 Hz is a
// 75 Hz display, 50.3 Hz one of 50, in step with a frame rate of 50.
constexpr int REFRESH_SLACK_PERCENT = 2;
// How many recent refresh intervals the period is learnt from, by their median: a new rate
// is learnt within half as many (a second or two). NOTE: a browser short of CPU skips
// animation frames in bursts, and a window of a few dozen then learns twice the period for a
// while (72 Hz at 144): the window spans such bursts.
constexpr int PERIOD_SAMPLES = 255;

// The whole number k of refreshes of period_ms each frame is held so that refresh/k comes
// nearest by ratio to one frame per frame_ms, within WHOLE_RATE_LOWEST..WHOLE_RATE_HIGHEST
// frames a second; 0 when no whole number does (or the period is not positive).
int whole_refreshes(double period_ms, int frame_ms);

struct refresh_cadence {
    int refreshes_seen;                // 0 before the first; counted up to PERIOD_SAMPLES + 1
    double last_refresh_ms;            // when the latest refresh was seen
    double intervals[PERIOD_SAMPLES];  // the latest intervals between refreshes seen, a ring
    int next_interval;
    double waited;                     // refreshes since the last frame went out, less its hold
};

// The refresh period learnt so far in milliseconds (the median of the intervals seen); 0 before any.
double refresh_period(const refresh_cadence* cadence);

// One refresh, seen at now_ms (the display's own time of it), while a frame waits to go out.
// whole: 1 holds each frame whole_refreshes(period, frame_ms) refreshes (the frame rate
// spread where no whole number fits); 0 puts frames frame_ms apart on average, each at a
// refresh, a whole number of them where frame_ms is within REFRESH_SLACK_PERCENT of one.
// Returns 1 when the frame goes out at this refresh. At most one frame goes out a refresh,
// and one that is late starts the count afresh: time lost is not made up by shorter holds.
int cadence_step(refresh_cadence* cadence, double now_ms, int frame_ms, int whole);
