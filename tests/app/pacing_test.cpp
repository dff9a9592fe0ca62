// pacing_test.cpp -- the frame clock's arithmetic and the full-screen pacing rule on simulated displays
#include "app/pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

TEST(frame_pacing, sleeps_only_what_is_left_of_the_budget)
{
    struct {
        frame_clock start, now;
        int expected_rest;
    } cases[] = {
        {{100, 0}, {100, 25000}, 0},        // a 25 ms frame: the next one follows at once
        {{100, 0}, {100, 5000}, 15},        // a 5 ms frame sleeps 15 ms
        {{100, 998000}, {101, 3000}, 15},   // 5 ms across a change of second
        {{100, 990000}, {101, 15000}, 0},   // 25 ms across a change of second
        {{100, 0}, {100, 0}, 20},           // no time at all: the whole budget
        {{100, 0}, {100, 20000}, 0},        // exactly on budget
        {{100, 0}, {100, 19999}, 1},        // whole milliseconds, rounded toward zero
        {{100, 0}, {160, 0}, 0},            // a long stall is not made up later
        {{100, 500000}, {100, 0}, 20},      // a reading before the start never sleeps beyond the budget
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame_rest_ms(&c.start, &c.now, FRAME_BUDGET_MS), c.expected_rest)
            << c.start.seconds << "." << c.start.microseconds << " -> " << c.now.seconds << "."
            << c.now.microseconds;
}

TEST(frame_pacing, the_clock_moves_forward_in_milliseconds)
{
    frame_clock a, b;
    clock_now(&a);
    wait_frame_rest(&a, 30);
    clock_now(&b);
    int elapsed = (b.seconds - a.seconds) * 1000 + (b.microseconds - a.microseconds) / 1000;
    EXPECT_GE(elapsed, 29);
    EXPECT_LT(elapsed, 500);
    EXPECT_EQ(a.microseconds % 1000, 0);
}

// A full-screen loop on a simulated display: a flip returns at the first refresh after the
// frame is drawn or after the flip before it (or at once where it waits for nothing), the
// clock reads whole milliseconds, and a held frame sleeps out the rest of its budget as
// wait_frame_rest does.
struct simulated_display {
    double refresh_ms;   // one refresh period
    double now = 0;      // simulated time in milliseconds
    flip_pacing pacing = PACING_AT_START;
    int frames = 0;
    long long last_refresh = -1; // the refresh the last frame first showed at
    int apart[MOST_REFRESHES + 2] = {}; // frames by how many refreshes after the one before they showed (the last: more)

    double next_refresh(double t) { return (std::floor(t / refresh_ms + 1e-9) + 1) * refresh_ms; }
    // One frame that takes draw_ms to draw; waits = 0 makes its flips return at once, and a
    // repeated flip takes stall_ms more (the system taking the processor away).
    void frame(double draw_ms, int waits = 1, double stall_ms = 0)
    {
        double start = now;
        int flips = frame_flips(&pacing), flip_ms[MOST_REFRESHES];
        double since = start, t = start + draw_ms;
        for (int i = 0; i < flips; i++) {
            t += i > 0 ? stall_ms : 0;
            t = waits ? next_refresh(t) : t + 0.2;
            if (i == 0 && waits) {
                long long shown = std::llround(t / refresh_ms);
                if (last_refresh >= 0)
                    apart[std::min<long long>(shown - last_refresh, MOST_REFRESHES + 1)]++;
                last_refresh = shown;
            }
            flip_ms[i] = int(std::floor(t)) - int(std::floor(since));
            since = t;
        }
        now = t;
        if (pace_step(&pacing, flip_ms, flips) && now - start < FRAME_BUDGET_MS)
            now = start + FRAME_BUDGET_MS + 0.1; // a sleep ends a little late, never early
        now += 0.05;                             // the work after the present
        frames++;
    }
    // Frames per second over seconds of frames drawn in draw_ms each.
    double run(double seconds, double draw_ms = 1.5, int waits = 1)
    {
        double from = now;
        int counted = frames;
        std::fill(std::begin(apart), std::end(apart), 0);
        while (now - from < seconds * 1000)
            frame(draw_ms, waits);
        return (frames - counted) * 1000.0 / (now - from);
    }
    // Of the frames since run began, those not k refreshes after the one before.
    int uneven(int k) const
    {
        int others = 0;
        for (int n = 0; n <= MOST_REFRESHES + 1; n++)
            others += n == k ? 0 : apart[n];
        return others;
    }
};

TEST(fullscreen_pacing, each_display_gets_the_whole_refreshes_nearest_50_frames_a_second)
{
    struct {
        double hz;
        int refreshes; // 0: held to the budget
        double fps;
    } cases[] = {
        {50, 1, 50},   // the show's own rate
        {60, 1, 60},
        {72, 1, 72},
        {75, 1, 75},   // the highest rate followed one refresh a frame
        {85, 0, 49},   // neither 85 nor 42.5 is within the bounds: held (a probe's second flip costs a little)
        {90, 2, 45},
        {100, 2, 50},
        {120, 2, 60},
        {144, 3, 48},
        {165, 3, 55},
        {240, 5, 48},
        {360, 7, 360.0 / 7},
        {30, 1, 30},   // a display slower than the bounds is followed: nothing is smoother
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refreshes_per_frame(std::llround(c.hz * 1000)), c.refreshes) << c.hz << " Hz";
        simulated_display d{1000.0 / c.hz};
        d.run(2); // settle: the rate is learnt within the first second
        double fps = d.run(10);
        EXPECT_EQ(d.pacing.refreshes, c.refreshes) << c.hz << " Hz";
        EXPECT_NEAR(fps, c.fps, 0.6) << c.hz << " Hz";
        if (c.refreshes) {
            EXPECT_EQ(d.uneven(c.refreshes), 0) << c.hz << " Hz: frames not " << c.refreshes << " refreshes apart";
        }
    }
    // A display a little off its nominal rate (59.94, 143.9 Hz) is paced as the nominal one.
    EXPECT_EQ(refreshes_per_frame(59940), 1);
    EXPECT_EQ(refreshes_per_frame(143900), 3);
    EXPECT_EQ(refreshes_per_frame(76000), 1);

    // A flip that waits for nothing at all (a virtual display) is held to the budget, from
    // the first block of flips on.
    simulated_display none{1000.0 / 60};
    int unpaced = 0;
    while (none.pacing.refreshes && unpaced < 1000) {
        none.frame(1.5, 0);
        unpaced++;
    }
    EXPECT_EQ(unpaced, BLOCK_FLIPS);
    none.run(2, 1.5, 0);
    EXPECT_EQ(none.pacing.refreshes, 0);
    EXPECT_NEAR(none.run(10, 1.5, 0), 50, 1.0);

    // A machine too slow to draw within one refresh of a 144 Hz display shows each frame for
    // two refreshes and is paced on that: evenly, at 72 frames a second, not too fast.
    simulated_display slow{1000.0 / 144};
    slow.run(2, 8.0);
    EXPECT_NEAR(slow.run(10, 8.0), 72, 1.0);
    EXPECT_EQ(slow.uneven(2), 0);
}

TEST(fullscreen_pacing, one_slow_frame_or_a_burst_of_fast_flips_does_not_change_the_pace)
{
    // At 144 Hz, a frame that takes 40 ms, now and then, keeps three refreshes a frame.
    simulated_display fast{1000.0 / 144};
    fast.run(2);
    ASSERT_EQ(fast.pacing.refreshes, 3);
    for (int round = 0; round < 5; round++) {
        fast.frame(40);
        for (int i = 0; i < BLOCK_FLIPS * 3; i++) {
            fast.frame(1.5);
            ASSERT_EQ(fast.pacing.refreshes, 3) << "round " << round << ", frame " << i;
        }
    }

    // Held where the flip waits for nothing, a repeated flip that stalls for 40 ms once in
    // every block of them keeps it held.
    simulated_display none{1000.0 / 60};
    none.run(2, 1.5, 0);
    ASSERT_EQ(none.pacing.refreshes, 0);
    for (int i = 0; i < BLOCK_FLIPS * PROBE_EVERY_FRAMES * 4; i++) {
        none.frame(1.5, 0, i % (BLOCK_FLIPS * PROBE_EVERY_FRAMES) == 0 ? 40 : 0);
        ASSERT_EQ(none.pacing.refreshes, 0) << "frame " << i;
    }

    // While the rate is still being learnt at 144 Hz, slow frames among the first ones delay it only a little.
    simulated_display starting{1000.0 / 144};
    for (int i = 0; i < 200 && starting.pacing.refreshes != 3; i++)
        starting.frame(i < 40 && i % 10 == 2 ? 30 : 1.5);
    EXPECT_EQ(starting.pacing.refreshes, 3);

    // Following at 60 Hz, bursts of flips that wait for nothing (a window manager briefly not
    // syncing), each shorter than a block and a second apart, are not taken for another display.
    simulated_display sixty{1000.0 / 60};
    sixty.run(2);
    for (int burst = 0; burst < 3; burst++) {
        for (int i = 0; i < BLOCK_FLIPS / 2; i++) {
            sixty.frame(1.5, 0);
            ASSERT_EQ(sixty.pacing.refreshes, 1) << "burst " << burst << ", fast flip " << i;
        }
        for (int i = 0; i < 60; i++) {
            sixty.frame(1.5);
            ASSERT_EQ(sixty.pacing.refreshes, 1) << "burst " << burst << ", then frame " << i;
        }
    }
    EXPECT_NEAR(sixty.run(5), 60, 1.0);
    EXPECT_EQ(sixty.uneven(1), 0);
}

TEST(fullscreen_pacing, a_display_that_changes_its_rate_is_followed_again)
{
    // Flips that stop waiting for a while (a hidden window, say) are held to the budget; once
    // they wait for the refresh again, the loop follows them within a few seconds.
    for (double hz : {60.0, 72.0, 144.0}) {
        simulated_display d{1000.0 / hz};
        d.run(2);
        d.run(3, 1.5, 0);
        ASSERT_EQ(d.pacing.refreshes, 0) << hz << " Hz";
        int frames_to_follow = 0;
        while (!d.pacing.refreshes && frames_to_follow < 1000) {
            d.frame(1.5);
            frames_to_follow++;
        }
        // Two blocks of probes that agree, and at most one that began before the change.
        EXPECT_LE(frames_to_follow, 3 * BLOCK_FLIPS * PROBE_EVERY_FRAMES) << hz << " Hz";
        d.run(1);
        int k = refreshes_per_frame(std::llround(hz * 1000));
        EXPECT_NEAR(d.run(5), hz / k, 1.0) << hz << " Hz";
        EXPECT_EQ(d.uneven(k), 0) << hz << " Hz";
    }

    // A window moved from a 60 Hz monitor to a 144 Hz one, and back, or onto a 120 Hz one.
    simulated_display d{1000.0 / 60};
    d.run(2);
    for (double hz : {144.0, 60.0, 120.0}) {
        d.refresh_ms = 1000.0 / hz;
        d.run(1);
        int k = refreshes_per_frame(std::llround(hz * 1000));
        EXPECT_NEAR(d.run(5), hz / k, 1.0) << hz << " Hz";
        EXPECT_EQ(d.uneven(k), 0) << hz << " Hz";
    }
}
