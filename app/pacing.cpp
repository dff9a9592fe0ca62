// pacing.cpp -- the frame clock, the rest of a frame's budget, and how many refreshes a full-screen frame lasts
#include "app/pacing.h"

#include "platform/os.h"
#include "platform/refresh_cadence.h"

void clock_now(frame_clock* clock)
{
    int32_t seconds, milliseconds;
    clock_ms(&seconds, &milliseconds);
    clock->seconds = seconds;
    clock->microseconds = milliseconds * 1000;
}

int elapsed_ms(const frame_clock* start, const frame_clock* now)
{
    // A negative microsecond difference is balanced by the borrow already in the seconds.
    return (now->seconds - start->seconds) * 1000 + (now->microseconds - start->microseconds) / 1000;
}

int frame_rest_ms(const frame_clock* start, const frame_clock* now, int budget_ms)
{
    int elapsed = elapsed_ms(start, now);
    // A clock reading before the start cannot happen with a monotonic clock; never sleep beyond the budget.
    if (elapsed < 0)
        elapsed = 0;
    int rest = budget_ms - elapsed;
    return rest > 0 ? rest : 0;
}

void wait_frame_rest(const frame_clock* start, int budget_ms)
{
    frame_clock now;
    clock_now(&now);
    int rest = frame_rest_ms(start, &now, budget_ms);
    if (rest > 0)
        Sleep(static_cast<uint32_t>(rest));
}

int refreshes_per_frame(long long refresh_mhz)
{
    if (refresh_mhz <= 0)
        return 0;
    // A display slower than any whole number allows is followed all the same: nothing would be smoother.
    if (refresh_mhz * 100 < WHOLE_RATE_LOWEST * 1000LL * (100 - REFRESH_SLACK_PERCENT))
        return 1;
    int k = whole_refreshes(1000000.0 / static_cast<double>(refresh_mhz), FRAME_BUDGET_MS);
    return k <= MOST_REFRESHES ? k : 0;
}

int frame_flips(const flip_pacing* pacing)
{
    if (pacing->refreshes)
        return pacing->refreshes;
    return pacing->held_frames % PROBE_EVERY_FRAMES == 0 ? 2 : 1;
}

// A whole block's finding, without its longest flip, changes the pace only when the next
// block finds the same; the very first block's at once, so that a show that starts too fast
// is held within a block.
static void judge_block(flip_pacing* pacing)
{
    int ms = pacing->block_ms - pacing->block_longest;
    int found = ms > 0 ? refreshes_per_frame((pacing->block_flips - 1) * 1000000LL / ms) : 0;
    if (found == pacing->refreshes) {
        pacing->finding = NOTHING_NEW;
    } else if (found == pacing->finding || pacing->finding == FIRST_BLOCK) {
        pacing->refreshes = found;
        pacing->finding = NOTHING_NEW;
        pacing->held_frames = 0;
    } else {
        pacing->finding = found;
    }
    pacing->block_flips = 0;
    pacing->block_ms = 0;
    pacing->block_longest = 0;
}

// The show counts frames, and was made for 50 frames a second. On a display whose flip
// waits for its next refresh, a frame flipped k times stays on the screen exactly k
// refreshes, so every frame is flipped the k that brings the display's rate nearest the
// show's (60 Hz: once; 144 Hz: three times, 48 frames a second). The display's refresh is
// learnt from the flips themselves: while following, every flip lasts one refresh (the
// first of a frame takes the drawing in, which fits within one), so a block of
// BLOCK_FLIPS flips gives the rate to a fraction of a hertz even from a millisecond clock.
// A block's longest flip is left out (a slow frame, or the system taking the processor away
// for a moment), and only a finding that two blocks in a row agree on changes the pace: a
// few slow frames change nothing, while a window moved to another monitor, or a
// display switching its rate, is followed within two blocks.
//
// Held: the frame's first flip takes the drawing and part of a refresh, which tells
// nothing; so every PROBE_EVERY_FRAMES frames the frame is flipped a second time, and only
// those second flips, with no drawing before them, are judged. A display that starts
// waiting for its refreshes again is followed once two blocks of them say so.
int pace_step(flip_pacing* pacing, const int* flip_ms, int flips)
{
    int first = pacing->refreshes ? 0 : 1;
    for (int i = first; i < flips; i++) {
        int ms = flip_ms[i] > 0 ? flip_ms[i] : 0;
        pacing->block_ms += ms;
        if (ms > pacing->block_longest)
            pacing->block_longest = ms;
        if (++pacing->block_flips == BLOCK_FLIPS)
            judge_block(pacing);
    }
    if (!pacing->refreshes)
        pacing->held_frames++;
    return pacing->refreshes == 0;
}
