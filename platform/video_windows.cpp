// video_windows.cpp -- the display on Windows: our own magnification into a plain window or one over the whole monitor
//
// Classic SDL 1.2 neither magnifies nor knows monitors, and its full screen changes the
// display's mode. So the show draws on a surface of ours, the size it asked for, and each
// frame's rectangles are magnified into SDL's window, which is never more than a plain
// window: the show's size times a whole factor within the monitor's work area, or borderless
// over the whole monitor at the monitor's own resolution (Windows then treats it as full
// screen; the display's mode never changes). The programs declare themselves aware of each
// monitor's DPI (their manifest), so every size here is in the monitor's physical pixels.
// Full screen's flips hand the frame to a thread of their own that finds what changed,
// magnifies it and shows it, and then wait for the display's next refresh as the desktop
// compositor times it: the frame loop follows that as it follows a flip that waits for the
// display. Where Windows cannot say when a refresh happens (composition off; Wine) the flip
// returns at once and the frame loop holds the show to its 50 frames a second. Either way
// the magnification's cost is the thread's. Under the dummy driver (the recorder) the show
// draws on SDL's own surface, unmagnified.
// This file keeps the monitor and the window's place; video_windows_presenter the thread,
// video_changes what changed, video_windows_show the magnification onto SDL's window,
// video_windows_refresh the wait.
#include "platform/video.h"

#include "platform/os.h"
#include "platform/video_fit.h"
#include "platform/video_windows_presenter.h"
#include "platform/video_windows_refresh.h"
#include "platform/video_windows_show.h"
#include "resources/pixel_format.h"

#include <SDL_syswm.h>
#include <cstdio>
#include <cstring>

static const char WINDOW_POSITION_VARIABLE[] = "SDL_VIDEO_WINDOW_POS";
static const char INVISIBLE_DRIVER[] = "dummy";

constexpr Uint32 WINDOW_VIDEO_FLAGS = SDL_SWSURFACE;
constexpr Uint32 FULLSCREEN_VIDEO_FLAGS = SDL_SWSURFACE | SDL_NOFRAME;
constexpr Uint32 BLACK = 0;

// The show's surface: ours, null under the dummy driver.
static SDL_Surface* show_surface = nullptr;

static HWND sdl_window()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWMInfo(&info) > 0 ? info.window : nullptr;
}

void prepare_video(int)
{
}

// The monitor Windows put SDL's window on (still hidden: it is made when video starts, where
// the program was started from); 0 when Windows does not say.
static int monitor_of(HWND window, MONITORINFO* monitor)
{
    monitor->cbSize = sizeof(*monitor);
    HMONITOR handle = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    return handle && GetMonitorInfo(handle, monitor);
}

// Asks SDL to put the window's client area at (x, y) when it sets the mode.
static void place_client_at(int x, int y)
{
    char text[32];
    snprintf(text, sizeof(text), "%d,%d", x, y);
    setenv(WINDOW_POSITION_VARIABLE, text, 1);
}

// Centres the whole window, frame and all, in the area; SDL could only place its client area.
static void centre_window(HWND window, const RECT& area)
{
    RECT frame;
    if (!GetWindowRect(window, &frame))
        return;
    int x = area.left + (area.right - area.left - (frame.right - frame.left)) / 2;
    int y = area.top + (area.bottom - area.top - (frame.bottom - frame.top)) / 2;
    // A frame taller than the area keeps its title bar on the screen.
    if (y < area.top)
        y = area.top;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

static SDL_Surface* open_magnified(int width, int height, int full)
{
    HWND window = sdl_window();
    MONITORINFO monitor;
    if (!window || !monitor_of(window, &monitor))
        return nullptr;
    const RECT& whole = monitor.rcMonitor;
    const RECT& work = monitor.rcWork;
    int display_w, display_h, whole_factor, picture_x, picture_y, display_byte_order;
    if (full) {
        display_w = whole.right - whole.left;
        display_h = whole.bottom - whole.top;
        fit_rect picture = fullscreen_picture(width, height, display_w, display_h);
        picture_x = picture.x;
        picture_y = picture.y;
        // Where the factor is not whole, nearest-neighbour would make the show's pixels
        // uneven, one or two screen pixels wide at 1.8x, and the unevenness would crawl
        // along the scroller and the swaying boards; smooth is soft but even and still.
        whole_factor = fullscreen_whole_scale(width, height, display_w, display_h) ? picture.w / width : 0;
        if (!whole_factor && !prepare_smooth(width, height, picture))
            return nullptr;
        place_client_at(whole.left, whole.top);
    } else {
        whole_factor = window_scale(width, height, work.right - work.left, work.bottom - work.top);
        display_w = width * whole_factor;
        display_h = height * whole_factor;
        picture_x = picture_y = 0;
        place_client_at(work.left + (work.right - work.left - display_w) / 2,
                        work.top + (work.bottom - work.top - display_h) / 2);
    }
    SDL_Surface* display =
        SDL_SetVideoMode(display_w, display_h, 32, full ? FULLSCREEN_VIDEO_FLAGS : WINDOW_VIDEO_FLAGS);
    if (!display || display->format->BytesPerPixel != 4)
        return nullptr;
    if (display->format->Rmask == PIXEL_RED_MASK)
        display_byte_order = KEEP_BYTE_ORDER;
    else if (display->format->Rmask == PIXEL_BLUE_MASK && display->format->Bmask == PIXEL_RED_MASK)
        display_byte_order = SWAP_RED_BLUE;
    else
        return nullptr;
    show_onto(display, whole_factor, picture_x, picture_y, display_byte_order);
    if (!full)
        centre_window(window, work);
    // The bars beside a full screen picture are black from here on; nothing draws there again.
    SDL_FillRect(display, nullptr, BLACK);
    SDL_UpdateRect(display, 0, 0, 0, 0);
    show_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, PIXEL_RED_MASK, PIXEL_GREEN_MASK,
                                        PIXEL_BLUE_MASK, PIXEL_ALPHA_MASK);
    if (show_surface && full && !start_presenter(width, height))
        return nullptr;
    return show_surface;
}

SDL_Surface* open_video(int width, int height, int full)
{
    char driver[16] = "";
    SDL_VideoDriverName(driver, sizeof(driver));
    if (strcmp(driver, INVISIBLE_DRIVER) == 0)
        return SDL_SetVideoMode(width, height, 32, WINDOW_VIDEO_FLAGS);
    return open_magnified(width, height, full);
}

void video_events()
{
}

void video_update(SDL_Surface* show, const SDL_Rect* rects, int count)
{
    if (show != show_surface) {
        SDL_UpdateRects(show, count, const_cast<SDL_Rect*>(rects));
        return;
    }
    pixel_plane from = plane_of(show);
    show_parts(&from, rects, count);
}

void video_flip(SDL_Surface* show)
{
    if (show != show_surface) {
        SDL_Flip(show);
        return;
    }
    if (!presenter_running()) {
        SDL_Rect whole = {0, 0, Uint16(show->w), Uint16(show->h)};
        video_update(show, &whole, 1);
        return;
    }
    hand_frame(show);
    wait_for_refresh();
}

void close_video()
{
    stop_presenter();
    if (show_surface)
        SDL_FreeSurface(show_surface);
    show_surface = nullptr;
    show_nowhere();
    release_smooth();
}
