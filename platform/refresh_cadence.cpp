// refresh_cadence.cpp -- which refresh each frame goes out at, learnt from the times of the refreshes
#include "platform/refresh_cadence.h"

#include <algorithm>
#include <cmath>

static constexpr double SLACK = REFRESH_SLACK_PERCENT / 100.0;

int whole_refreshes(double period_ms, int frame_ms)
{
    if (!(period_ms > 0) || frame_ms <= 0)
        return 0;
    int best = 0;
    double best_off = 0;
    for (int k = 1;; k++) {
        double rate = 1000 / (period_ms * k);
        if (rate < WHOLE_RATE_LOWEST * (1 - SLACK))
            return best;
        if (rate > WHOLE_RATE_HIGHEST * (1 + SLACK))
            continue;
        // By ratio: 72 is as far above 50 as 34.7 is below it.
        double off = std::fabs(std::log(rate * frame_ms / 1000));
        if (best == 0 || off < best_off) {
            best = k;
            best_off = off;
        }
    }
}

double refresh_period(const refresh_cadence* cadence)
{
    int count = std::min(cadence->refreshes_seen - 1, PERIOD_SAMPLES);
    if (count <= 0)
        return 0;
    double sorted[PERIOD_SAMPLES];
    std::copy(cadence->intervals, cadence->intervals + count, sorted);
    std::nth_element(sorted, sorted + count / 2, sorted + count);
    return sorted[count / 2];
}

// Refreshes each frame is held, whole or not, at this period.
static double frame_hold(double period_ms, int frame_ms, int whole)
{
    int k = whole ? whole_refreshes(period_ms, frame_ms) : 0;
    if (k > 0)
        return k;
    double hold = frame_ms / period_ms;
    double nearest = std::round(hold);
    // A display that runs in step with the frame rate repeats no frame for being a little off it.
    return nearest >= 1 && std::fabs(hold - nearest) <= nearest * SLACK ? nearest : hold;
}

int cadence_step(refresh_cadence* cadence, double now_ms, int frame_ms, int whole)
{
    if (cadence->refreshes_seen > 0) {
        double interval = now_ms - cadence->last_refresh_ms;
        cadence->intervals[cadence->next_interval] = interval;
        cadence->next_interval = (cadence->next_interval + 1) % PERIOD_SAMPLES;
    }
    if (cadence->refreshes_seen <= PERIOD_SAMPLES) // enough to fill the ring; never overflows
        cadence->refreshes_seen++;
    cadence->last_refresh_ms = now_ms;
    double period = refresh_period(cadence);
    if (period <= 0) // nothing learnt yet: the first refresh takes the frame
        return 1;
    // Time is counted, not animation frames: a browser that runs late sends two close
    // together, and a refresh this loop did not see (a frame drawn too slowly) still passed.
    double hold = frame_hold(period, frame_ms, whole);
    int last = (cadence->next_interval + PERIOD_SAMPLES - 1) % PERIOD_SAMPLES;
    cadence->waited += cadence->intervals[last] / period;
    // Half a refresh early is on time.
    if (cadence->waited < hold - 0.5)
        return 0;
    cadence->waited -= hold;
    // A whole hold counts from the refresh its frame went out at. Otherwise the rest carries,
    // so that frames average frame_ms apart; but a frame a whole refresh late or more (not
    // just the wobble of the refresh times) starts the count afresh.
    if (hold == std::round(hold) || cadence->waited >= 1)
        cadence->waited = 0;
    return 1;
}
