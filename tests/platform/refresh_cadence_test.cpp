// refresh_cadence_test.cpp -- frames on simulated displays: whole refreshes in full screen, the window's rate spread over refreshes
#include "platform/refresh_cadence.h"

#include "app/pacing.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>

TEST(refresh_cadence, each_display_gets_the_whole_number_of_refreshes_nearest_the_show_rate)
{
    struct {
        double hz;
        int k;
    } cases[] = {
        {50, 1}, {60, 1}, {75, 1}, {74.9, 1}, {75.6, 1}, // a little off its nominal rate still counts
        {90, 2}, {89.9, 2}, {100, 2}, {120, 2},
        {144, 3}, // 48 is nearer 50 than 72 is
        {165, 3}, {240, 5}, {360, 7},
        {85, 0},  // neither 85 nor 42.5 lies within 45..75
        {30, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whole_refreshes(1000 / c.hz, FRAME_BUDGET_MS), c.k) << c.hz << " Hz";
    EXPECT_EQ(whole_refreshes(0, FRAME_BUDGET_MS), 0);
}

// A display refreshing at hz whose refresh times wobble by up to JITTER_MS (deterministically),
// a loop with a frame always waiting; which refreshes the frames go out at.
constexpr double JITTER_MS = 0.3;
struct simulated_refreshes {
    double hz;
    int whole;
    simulated_refreshes(double rate, int whole_refreshes = 1) : hz(rate), whole(whole_refreshes) {}
    refresh_cadence cadence{};
    long refresh = 0, rate_from = 0;
    double rate_from_ms = 0;
    std::map<long, int> holds; // refreshes a frame stayed, by the times of the refreshes -> frames
    long frames = 0, last_out = -1;
    long late_every = 0; // every this many refreshes the browser's animation frame comes late_ms late
    double late_ms = 0;

    double time_of(long n) const
    {
        double late = late_every && n % late_every == 0 ? late_ms : 0;
        return rate_from_ms + 1000.0 * (n - rate_from) / hz + JITTER_MS * ((n * 7919) % 11 - 5) / 5.0 + late;
    }
    void change_rate(double new_hz)
    {
        rate_from_ms += 1000.0 * (refresh - rate_from) / hz;
        rate_from = refresh;
        hz = new_hz;
    }
    // Steps seconds of refreshes; skip(n) says the loop missed refresh n. Returns frames a second.
    template <typename Skip> double run(double seconds, Skip skip)
    {
        long from_frames = frames, end = refresh + long(seconds * hz);
        for (; refresh < end; refresh++) {
            if (skip(refresh) || !cadence_step(&cadence, time_of(refresh), FRAME_BUDGET_MS, whole))
                continue;
            // Held as long as the times say, as a browser shows a frame put at a late animation frame.
            if (last_out >= 0)
                holds[std::lround((time_of(refresh) - time_of(last_out)) * hz / 1000)]++;
            last_out = refresh;
            frames++;
        }
        return (frames - from_frames) / seconds;
    }
    double run(double seconds) { return run(seconds, [](long) { return 0; }); }
    // Frames held other than k refreshes.
    int held_otherwise(long k) const
    {
        int count = 0;
        for (auto [hold, frames_held] : holds)
            count += hold != k ? frames_held : 0;
        return count;
    }
};

TEST(refresh_cadence, frames_are_held_evenly_or_spread_at_the_show_rate_on_common_displays)
{
    struct {
        double hz;
        int whole;
        double fps;
        std::map<long, int> holds; // per 60 s
    } cases[] = {
        {60, 1, 60, {{1, 3600}}},
        {75, 1, 75, {{1, 4500}}},
        {90, 1, 45, {{2, 2700}}},
        {120, 1, 60, {{2, 3600}}},
        {144, 1, 48, {{3, 2880}}},
        {165, 1, 55, {{3, 3300}}},
        {240, 1, 48, {{5, 2880}}},
        {85, 1, 50, {{1, 900}, {2, 2100}}}, // no whole number fits: the show rate, spread
        // In the page: 50 a second, each at a refresh, repeats only where the rate needs them.
        {50, 0, 50, {{1, 3000}}},
        {100, 0, 50, {{2, 3000}}},
        {60, 0, 50, {{1, 2400}, {2, 600}}}, // one refresh in six repeats a frame
        {144, 0, 50, {{2, 360}, {3, 2640}}},
        {50.3, 0, 50.3, {{1, 3018}}}, // in step with a display a little off 50 Hz
    };
    for (const auto& c : cases) {
        simulated_refreshes display(c.hz, c.whole);
        display.run(1); // learning the period
        display.holds.clear();
        EXPECT_NEAR(display.run(60), c.fps, 0.05) << c.hz << " Hz, whole " << c.whole;
        auto expected = c.holds;
        for (auto [hold, count] : display.holds)
            EXPECT_NEAR(count, expected[hold], 2) << c.hz << " Hz, whole " << c.whole << ", held " << hold;
        EXPECT_EQ(display.holds.size(), c.holds.size()) << c.hz << " Hz, whole " << c.whole;
    }
}

TEST(refresh_cadence, a_late_frame_or_a_hidden_page_changes_neither_the_hold_nor_brings_a_burst)
{
    // A frame drawn too slowly misses three refreshes of 144 Hz: it goes out late, the next
    // three refreshes after it.
    simulated_refreshes display(144);
    display.run(1);
    display.holds.clear();
    display.run(10, [](long n) { return n >= 400 && n < 403; });
    EXPECT_EQ(display.held_otherwise(3), 1);
    EXPECT_GT(display.holds.rbegin()->first, 3);
    EXPECT_NEAR(refresh_period(&display.cadence), 1000 / 144.0, 0.1);

    // An animation frame now and then a third of a refresh late, the next on time: no refresh more or less.
    display.late_every = 7;
    display.late_ms = 0.35 * 1000 / 144;
    display.holds.clear();
    display.run(10);
    EXPECT_EQ(display.held_otherwise(3), 0);
    display.late_every = 0;

    // Half-second bursts in which the browser, short of CPU, skips every other animation
    // frame: frames are held longer then, but never less than three refreshes.
    display.holds.clear();
    display.run(10, [](long n) { return n % 144 < 72 && n % 2 == 1; });
    EXPECT_EQ(display.holds.begin()->first, 3);

    // Ten seconds unseen, as in a hidden page: one frame when it comes back, then three again.
    display.holds.clear();
    long hidden = display.refresh + 500;
    display.run(20, [hidden](long n) { return n >= hidden && n < hidden + 1440; });
    EXPECT_EQ(display.held_otherwise(3), 1);
    EXPECT_GT(display.holds.rbegin()->first, 1400);
}

TEST(refresh_cadence, a_display_that_changes_its_rate_is_followed_once_most_of_the_intervals_seen_are_new)
{
    struct {
        double from_hz, to_hz;
        int k;
    } cases[] = {{60, 144, 3}, {144, 60, 1}, {120, 50, 1}, {50, 100, 2}};
    for (const auto& c : cases) {
        simulated_refreshes display(c.from_hz);
        display.run(2);
        display.change_rate(c.to_hz);
        display.run(PERIOD_SAMPLES / c.to_hz);
        display.holds.clear();
        EXPECT_NEAR(display.run(10), c.to_hz / c.k, 0.1) << c.from_hz << " to " << c.to_hz << " Hz";
        EXPECT_EQ(display.held_otherwise(c.k), 0) << c.from_hz << " to " << c.to_hz << " Hz";
    }
}
