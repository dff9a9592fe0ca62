// fullscreen_cadence.cpp -- the full-screen loop on simulated displays: each frame shown the same whole number of refreshes
#include "app/display.h"
#include "app/frame_loop.h"
#include "app/headless.h"
#include "tests/app/cadence_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

constexpr unsigned int SEED = 36;
constexpr double SETTLE_MS = 2000; // the rate is learnt within this, and only then is the cadence judged
constexpr double MEASURE_MS = 6000;
constexpr size_t SAME_AS_WINDOW = 150; // the first frames compared with a window's

// What fn gives, made in a child process: the effects' state lives as long as a process,
// and every show here must start afresh. Empty if the child fails.
template <class T, class F> static std::vector<T> from_child(F fn)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        std::vector<T> made = fn();
        size_t bytes = made.size() * sizeof(T);
        _exit(!made.empty() && write(ends[1], made.data(), bytes) == ssize_t(bytes) ? 0 : 1);
    }
    close(ends[1]);
    std::vector<char> got;
    char buffer[65536];
    ssize_t n;
    while (child > 0 && (n = read(ends[0], buffer, sizeof(buffer))) > 0)
        got.insert(got.end(), buffer, buffer + n);
    close(ends[0]);
    int status = 1;
    if (child > 0)
        waitpid(child, &status, 0);
    if (status != 0 || got.size() % sizeof(T) != 0)
        return {};
    std::vector<T> made(got.size() / sizeof(T));
    memcpy(made.data(), got.data(), got.size());
    return made;
}

// The pictures of a window-mode show's first frames.
static std::vector<uint64_t> window_pictures()
{
    std::vector<uint64_t> pictures;
    if (!start_headless(SEED))
        return pictures;
    simulate_display(0, 1e12, 0);
    begin_frames();
    for (size_t i = 0; i < SAME_AS_WINDOW; i++) {
        draw_frame();
        present_frame();
        finish_frame();
        pictures.push_back(picture_hash(screen->pixels, screen->w, screen->h, screen->pitch));
    }
    stop_headless();
    return pictures;
}

// The frames a full-screen show puts on a display of hz, and last the count drawn (in at_ms).
static std::vector<shown_frame> fullscreen_frames(double hz)
{
    if (!start_headless(SEED))
        return {};
    fullscreen = 1;
    simulate_display(hz, SETTLE_MS + MEASURE_MS, SAME_AS_WINDOW);
    run_frames();
    stop_headless();
    std::vector<shown_frame> shown = shown_frames();
    shown.push_back({double(drawn_frames()), 0, 0});
    return shown;
}

struct display_case {
    double hz;        // 0: the flip waits for nothing
    int refreshes;    // how many refreshes apart the frames are to be shown
    double low, high; // frames a second
};

void PrintTo(const display_case& c, std::ostream* out)
{
    *out << c.hz << " Hz";
}

class fullscreen_cadence : public ::testing::TestWithParam<display_case> {};

TEST_P(fullscreen_cadence, each_frame_stays_its_whole_refreshes_and_the_frames_are_the_windows)
{
    const display_case c = GetParam();
    std::vector<uint64_t> window = from_child<uint64_t>(window_pictures);
    ASSERT_EQ(window.size(), SAME_AS_WINDOW);
    std::vector<shown_frame> shown = from_child<shown_frame>([&] { return fullscreen_frames(c.hz); });
    ASSERT_GT(shown.size(), SAME_AS_WINDOW + 1);
    int drawn = int(shown.back().at_ms);
    shown.pop_back();

    // The show counts frames: every frame drawn is shown, once, and they are a window's frames.
    EXPECT_EQ(int(shown.size()), drawn);
    for (size_t i = 0; i < SAME_AS_WINDOW; i++)
        ASSERT_EQ(shown[i].picture, window[i]) << "frame " << i + 1;

    int measured = 0, even = 0;
    double from = shown.front().at_ms + SETTLE_MS, to = from;
    for (size_t i = 1; i < shown.size(); i++) {
        if (shown[i].at_ms <= from)
            continue;
        measured++;
        to = shown[i].at_ms;
        even += shown[i].refresh - shown[i - 1].refresh == c.refreshes;
    }
    double fps = measured * 1000.0 / (to - from);
    printf("%g Hz: %.2f frames a second, %d of %d frames %d refreshes apart\n", c.hz, fps, even, measured,
           c.refreshes); // a display that does not wait has no refreshes: all 0 apart
    EXPECT_GE(fps, c.low);
    EXPECT_LE(fps, c.high);
    if (c.refreshes) {
        EXPECT_GE(even, measured * 95 / 100) << even << " of " << measured << " frames " << c.refreshes
                                             << " refreshes apart";
    }
}

INSTANTIATE_TEST_SUITE_P(displays, fullscreen_cadence,
                         ::testing::Values(display_case{50, 1, 49.5, 50.5}, // the show's own rate
                                           display_case{60, 1, 59.5, 60.5}, // a frame every refresh, as before
                                           display_case{120, 2, 57, 62},
                                           display_case{144, 3, 46, 50},
                                           display_case{0, 0, 49, 50.5}), // held to the window's budget
                         [](const ::testing::TestParamInfo<display_case>& info) {
                             return info.param.hz ? std::to_string(int(info.param.hz)) + "_hz" : std::string("no_wait");
                         });
