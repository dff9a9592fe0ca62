// video_linux.cpp -- the display through the maintained SDL 1.2, which magnifies the show by itself
//
// sdl12-compat scales the 800x600 screen to the window or the desktop; these are its
// settings, read from the environment. The window scale is read when the video mode is set;
// the scale method only when the video subsystem starts, which is why open_video may have
// to restart it. The user's own settings of either always win.
//
// On a Wayland desktop SDL would take X11 (through XWayland, which sees only the logical
// desktop and filters the window once more); the intro asks the compositor first and takes
// Wayland where SDL's driver can run there, sized by the output's physical pixels. The
// user's own SDL_VIDEODRIVER wins here too.
#include "platform/video.h"

#include "platform/video_fit.h"
#include "platform/wayland_probe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

static const char WINDOW_SCALING_VARIABLE[] = "SDL12COMPAT_WINDOW_SCALING";
static const char SCALE_METHOD_VARIABLE[] = "SDL12COMPAT_SCALE_METHOD";
static const char VIDEO_DRIVER_VARIABLE[] = "SDL_VIDEODRIVER";
// SDL names the Wayland app id after it too; the desktop entry is swayboard.desktop.
static const char WINDOW_CLASS_VARIABLE[] = "SDL_VIDEO_X11_WMCLASS";
static const char APP_ID[] = "swayboard";
// SDL tries them in order: X11 still opens where the Wayland driver fails to start.
static const char WAYLAND_THEN_X11[] = "wayland,x11";
static const char X11_ONLY[] = "x11";

constexpr Uint32 FULLSCREEN_VIDEO_FLAGS = SDL_FULLSCREEN | SDL_DOUBLEBUF | SDL_HWSURFACE;
constexpr Uint32 WINDOW_VIDEO_FLAGS = SDL_HWSURFACE;

static int wayland_chosen = 0;      // SDL_VIDEODRIVER is ours, naming Wayland first
static int window_scaling_ours = 0; // SDL12COMPAT_WINDOW_SCALING was set here, not by the user
static int output_probed = 0;
static wayland_output output;

void prepare_video(int full)
{
    const char* wayland_display = getenv("WAYLAND_DISPLAY");
    // NOTE: the Wayland client library prints a complaint of its own where it finds no runtime
    // directory for a socket named relative to it; the intro prints nothing, so it asks no
    // compositor there, and SDL chooses as it would.
    int reachable = wayland_display && (*wayland_display == '/' || (*wayland_display && getenv("XDG_RUNTIME_DIR")));
    if (reachable && !getenv(VIDEO_DRIVER_VARIABLE)) {
        output_probed = 1;
        if (probe_wayland(&output)) {
            wayland_chosen = 1;
            setenv(VIDEO_DRIVER_VARIABLE, WAYLAND_THEN_X11, 1);
            setenv(WINDOW_CLASS_VARIABLE, APP_ID, 0);
        }
    }
    // A window is only ever magnified by a whole factor, so it asks for nearest-neighbour
    // now, while the library still reads that setting, and open_video need not restart the
    // subsystem for it. A user's own window scale may be fractional, where nearest-neighbour
    // would be uneven.
    if (!full && !getenv(WINDOW_SCALING_VARIABLE))
        setenv(SCALE_METHOD_VARIABLE, "nearest", 0);
}

// The output's physical size, asked of the compositor once; 0 where it named none.
static int output_size_known()
{
    if (!output_probed)
        probe_wayland(&output);
    output_probed = 1;
    return output.width > 0 && output.height > 0;
}

static int on_wayland()
{
    char name[32];
    return SDL_VideoDriverName(name, sizeof(name)) && strcmp(name, "wayland") == 0;
}

static void set_window_scaling(double scale)
{
    char text[16];
    // logical_window_scale's steps, or a whole number.
    snprintf(text, sizeof(text), "%.4f", scale);
    setenv(WINDOW_SCALING_VARIABLE, text, 1);
    window_scaling_ours = 1;
}

// On Wayland the library sizes the window in logical units (its desktop size is the logical
// one) and draws it in the output's physical pixels, by a whole or, at 125 or 150 %, a
// fractional factor: the window's factor is found in physical pixels and asked for in
// logical ones. 1 when the show is magnified by a whole factor.
static int wayland_sharp(int width, int height, int full, int logical_width)
{
    if (full)
        return fullscreen_whole_scale(width, height, output.width, output.height);
    if (getenv(WINDOW_SCALING_VARIABLE))
        return 0;
    int factor = window_scale(width, height, output.width, output.height);
    double scale = logical_window_scale(width, height, factor, output.width, logical_width);
    if (scale != 1)
        set_window_scaling(scale);
    return factor > 1;
}

// Asks the library for a window at window_scale, and for nearest-neighbour scaling wherever
// the show is magnified by a whole factor. 0 if the subsystem could not be brought up again.
static int choose_scaling(int width, int height, int full)
{
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    // Before a mode is set, the current size is the desktop's; a library that does not say leaves us unscaled.
    if (!info || info->current_w <= 0 || info->current_h <= 0)
        return 1;
    int sharp = 0;
    if (on_wayland() && output_size_known()) {
        sharp = wayland_sharp(width, height, full, info->current_w);
    } else if (full) {
        // Where the factor is not whole, nearest-neighbour would make the show's pixels
        // uneven, one or two screen pixels wide at 1.8x, and that unevenness crawls along
        // the scroller and the swaying boards as they move. The library's smooth filter is
        // soft but even and still, so it is left to it there.
        sharp = fullscreen_whole_scale(width, height, info->current_w, info->current_h);
    } else if (!getenv(WINDOW_SCALING_VARIABLE)) {
        int scale = window_scale(width, height, info->current_w, info->current_h);
        if (scale > 1) {
            set_window_scaling(scale);
            sharp = 1;
        }
    }
    if (!sharp || getenv(SCALE_METHOD_VARIABLE))
        return 1;
    setenv(SCALE_METHOD_VARIABLE, "nearest", 1);
    // Full screen, or a window whose start skipped prepare_video. The restart costs a few
    // hundred milliseconds; the surfaces already loaded are plain memory and outlive it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// A tiling compositor (sway) gives a window the size of its tile, whatever it asked for, and
// the library would stretch the show to fill it, unevenly. Told to magnify by whole factors
// only, it keeps the show sharp, centred in the tile. The SDL 1.2 API has no word for that:
// sdl12-compat hands out its SDL 2 window, and SDL 2, which it has loaded, is asked directly.
// Nothing changes where that fails, nor in a window the compositor leaves at its size.
static void keep_window_whole()
{
    using get_window_call = void* (*)();
    using get_renderer_call = void* (*)(void*);
    using integer_scale_call = int (*)(void*, int);
    auto get_window = reinterpret_cast<get_window_call>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"));
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!get_window || !library)
        return;
    auto get_renderer = reinterpret_cast<get_renderer_call>(dlsym(library, "SDL_GetRenderer"));
    auto integer_scale = reinterpret_cast<integer_scale_call>(dlsym(library, "SDL_RenderSetIntegerScale"));
    void* window = get_window();
    void* renderer = window && get_renderer ? get_renderer(window) : nullptr;
    if (renderer && integer_scale)
        integer_scale(renderer, 1);
    dlclose(library);
}

static SDL_Surface* set_mode(int width, int height, int full)
{
    if (!choose_scaling(width, height, full))
        return nullptr;
    SDL_Surface* show = SDL_SetVideoMode(width, height, 32, full ? FULLSCREEN_VIDEO_FLAGS : WINDOW_VIDEO_FLAGS);
    if (show && !full && on_wayland())
        keep_window_whole();
    return show;
}

SDL_Surface* open_video(int width, int height, int full)
{
    SDL_Surface* show = set_mode(width, height, full);
    if (show || !wayland_chosen || !on_wayland())
        return show;
    // Wayland started but would not open the display: X11 then, scaled for its own desktop.
    setenv(VIDEO_DRIVER_VARIABLE, X11_ONLY, 1);
    if (window_scaling_ours)
        unsetenv(WINDOW_SCALING_VARIABLE);
    window_scaling_ours = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    return set_mode(width, height, full);
}

void video_events()
{
}

void video_update(SDL_Surface* show, const SDL_Rect* rects, int count)
{
    SDL_UpdateRects(show, count, const_cast<SDL_Rect*>(rects));
}

void video_flip(SDL_Surface* show)
{
    SDL_Flip(show);
}

void close_video()
{
}
