// wayland_e2e_test.cpp -- the real intro on a Wayland desktop: its driver, its size in physical pixels, what ends it
//
// Runs under weston on a virtual X server (with_x_server.sh, then with_weston.sh), with both
// WAYLAND_DISPLAY and an X display (XWayland) set, as a desktop user runs it. Weston's output
// is one window of the outer X server: what the intro shows is read there, and input is
// injected there with xdotool. The intro's path comes in SWAYBOARD_INTRO, the capture
// tool's in SWAYBOARD_CAPTURE.
#include "effects/layout.h"
#include "tests/e2e/intro_process.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

// NOTE: Xlib defines macros such as None and Bool, so it comes after every other header.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// A box of the show's pixels, outside every region that moves: what the capture shows there,
// the window shows for good once it is painted.
struct show_box {
    int x, y, w, h;
};
// The logo, above the text window and right of the sprite's column.
constexpr show_box LOGO = {70, 4, 660, 84};
// The bottom right corner, below the scroll band: where the show's picture ends.
constexpr show_box CORNER = {700, 580, 100, 20};

class wayland_e2e : public intro_capture_test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getenv("WAYLAND_DISPLAY"), nullptr) << "run under with_weston.sh";
        ASSERT_NE(getenv("XWAYLAND_DISPLAY"), nullptr);
        output = getenv("WESTON_OUTPUT");
        output_scale = atoi(getenv("WESTON_SCALE"));
        xwayland = getenv("XWAYLAND_DISPLAY");
        intro_capture_test::SetUp();
    }
    // Started as from a desktop's menu: no driver chosen, no scaling asked for.
    void start(const std::vector<std::string>& args)
    {
        intro = start_intro(args, {"DISPLAY=" + xwayland, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER",
                                   "SDL12COMPAT_WINDOW_SCALING", "SDL12COMPAT_SCALE_METHOD"});
        ASSERT_GT(intro.pid, 0);
    }
    unsigned long shown(XImage* image, int x, int y) { return XGetPixel(image, x, y) & 0xFFFFFF; }
    unsigned long captured(int x, int y)
    {
        const unsigned char* p = &capture.rgb[3 * (y * capture.w + x)];
        return (unsigned long)p[0] << 16 | p[1] << 8 | p[2];
    }
    // Pixels of the box that differ from the capture magnified factor times, nearest-neighbour,
    // with the show's top left at (left, top) of the image.
    int differences(XImage* image, const show_box& box, int factor, int left, int top)
    {
        int count = 0;
        for (int y = box.y * factor; y < (box.y + box.h) * factor; y++)
            for (int x = box.x * factor; x < (box.x + box.w) * factor; x++)
                count += shown(image, left + x, top + y) != captured(x / factor, y / factor);
        return count;
    }
    // Where the show, magnified factor times, has its top left on weston's output: the first
    // place where a grid of the logo's pixels all match; false where none does.
    bool find_show(XImage* image, int factor, int* left, int* top)
    {
        constexpr int COLUMNS = 16, ROWS = 4;
        for (int y = 0; y + SCREEN_HEIGHT * factor <= image->height; y++)
            for (int x = 0; x + SCREEN_WIDTH * factor <= image->width; x++) {
                int match = 1;
                for (int i = 0; match && i < COLUMNS * ROWS; i++) {
                    int sx = LOGO.x + (i % COLUMNS) * LOGO.w / COLUMNS, sy = LOGO.y + (i / COLUMNS) * LOGO.h / ROWS;
                    match = shown(image, x + sx * factor, y + sy * factor) == captured(sx, sy);
                }
                if (match) {
                    *left = x;
                    *top = y;
                    return true;
                }
            }
        return false;
    }
    // Waits (generously) until the show, magnified factor times, is on weston's output; its
    // top left then, or -1, -1.
    void wait_for_show(int factor, int* left, int* top)
    {
        *left = *top = -1;
        Window root = DefaultRootWindow(display);
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display, root, &attributes));
        wait_until([&] {
            XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
            if (!image)
                return false;
            bool found = find_show(image, factor, left, top) && differences(image, LOGO, factor, *left, *top) == 0 &&
                         differences(image, CORNER, factor, *left, *top) == 0;
            XDestroyImage(image);
            return found || !running(intro);
        });
    }
    // The intro's windows on XWayland: none where it took Wayland.
    std::string x_windows() { return run_output("DISPLAY=" + xwayland + " xdotool search --pid " + std::to_string(intro.pid) + " 2>/dev/null"); }

    std::string output, xwayland;
    int output_scale = 1;
};

using wayland_window = wayland_e2e;

TEST_F(wayland_window, is_a_whole_factor_of_physical_pixels_sharp_and_ends_as_on_x11)
{
    struct {
        const char* output;
        int scale, factor;
    } sizes[] = {
        {"2560x1440", 1, 2},
        {"2560x1440", 2, 2}, // the show's own size in logical units; through XWayland it was blurred
        {"3840x2160", 2, 3}, // 1200 x 900 logical
    };
    int factor = 0;
    for (const auto& s : sizes)
        if (output == s.output && output_scale == s.scale)
            factor = s.factor;
    ASSERT_GT(factor, 0) << "no expectation for an output of " << output << " at scale " << output_scale;

    // Each way of ending it, each time in a new intro: the key's release (its press alone does
    // not), the left button (the middle one does not), SIGTERM.
    for (const char* ending : {"key", "click", "SIGTERM"}) {
        start({"w"});
        int left, top;
        wait_for_show(factor, &left, &top);
        ASSERT_GE(left, 0) << "the show magnified " << factor << " times with exact blocks is nowhere on the output ("
                           << ending << " run); the intro " << (running(intro) ? "still runs" : "has ended")
                           << " and printed \"" << read_output(intro) << "\"";
        EXPECT_EQ(x_windows(), "") << "the intro opened on XWayland";
        // NOTE: weston tells a window the pointer is over it only when the pointer moves; a
        // window that opens under a pointer at rest, where the last one was, would not be
        // told. So the pointer leaves for the desktop's corner first.
        xdotool("mousemove 0 0");
        xdotool("mousemove " + std::to_string(left + SCREEN_WIDTH * factor / 2) + " " +
                std::to_string(top + SCREEN_HEIGHT * factor / 2));
        if (std::string(ending) == "key") {
            xdotool("keydown space");
            EXPECT_EQ(wait_exit(intro, 1500ms), -1) << "a key press ended the show";
            xdotool("keyup space");
        } else if (std::string(ending) == "click") {
            xdotool("click 2");
            EXPECT_EQ(wait_exit(intro, 1500ms), -1) << "a middle click ended the show";
            xdotool("click 1");
        } else {
            kill(intro.pid, SIGTERM);
        }
        EXPECT_EQ(wait_exit(intro, BOUND), 0) << ending;
        EXPECT_EQ(read_output(intro), "") << ending;
        kill_intro(intro);
    }
}

using wayland_full_screen = wayland_e2e;

TEST_F(wayland_full_screen, fills_the_height_nearest_neighbour_where_the_factor_is_whole)
{
    ASSERT_EQ(output, "3200x1800") << "no expectation for this output";
    ASSERT_EQ(output_scale, 2);
    // 1600 x 900 logical, where the factor would be 1.5; in physical pixels it is 3, exactly.
    constexpr int FACTOR = 3, LEFT = 400;
    start({});
    int left, top;
    wait_for_show(FACTOR, &left, &top);
    ASSERT_GE(left, 0) << "the show magnified " << FACTOR << " times with exact blocks is nowhere on the output";
    EXPECT_EQ(left, LEFT);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(x_windows(), "") << "the intro opened on XWayland";
    // The bars beside the picture are black.
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, LEFT, SCREEN_HEIGHT * FACTOR, AllPlanes,
                              ZPixmap);
    ASSERT_NE(image, nullptr);
    int lit = 0;
    for (int y = 0; y < image->height; y += 7)
        for (int x = 0; x < image->width; x += 7)
            lit += shown(image, x, y) != 0;
    XDestroyImage(image);
    EXPECT_EQ(lit, 0) << "the bar left of the picture is not black";

    xdotool("mousemove 1600 900");
    xdotool("key a");
    EXPECT_EQ(wait_exit(intro, BOUND), 0);
    EXPECT_EQ(read_output(intro), "");
}

// A compositor with no input seat, where SDL's Wayland driver would crash: the intro takes
// X11 (XWayland) instead, and ends as ever.
TEST(wayland_without_seat, opens_on_x11_and_ends_with_status_zero)
{
    ASSERT_NE(getenv("XWAYLAND_DISPLAY"), nullptr) << "run under with_weston.sh ... no-seat";
    std::string xwayland = getenv("XWAYLAND_DISPLAY");
    intro_process intro = start_intro(
        {"w"}, {"DISPLAY=" + xwayland, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER", "SDL12COMPAT_WINDOW_SCALING"});
    ASSERT_GT(intro.pid, 0);
    std::string windows;
    EXPECT_TRUE(wait_until([&] {
        windows = run_output("DISPLAY=" + xwayland + " xdotool search --onlyvisible --pid " +
                             std::to_string(intro.pid) + " 2>/dev/null");
        return !windows.empty() || !running(intro);
    }));
    EXPECT_NE(windows, "") << "no window on XWayland; the intro "
                           << (running(intro) ? "still runs" : "ended with status " + std::to_string(wait_exit(intro, BOUND)))
                           << " and printed \"" << read_output(intro) << "\"";
    if (running(intro))
        kill(intro.pid, SIGTERM);
    EXPECT_EQ(wait_exit(intro, BOUND), 0);
    EXPECT_EQ(read_output(intro), "");
    kill_intro(intro);
}
