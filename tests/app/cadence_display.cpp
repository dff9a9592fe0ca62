// cadence_display.cpp -- the clock, sleeps and flips of a simulated display, for the full-screen cadence test
#include "tests/app/cadence_display.h"

#include "platform/os.h"
#include "platform/video.h"

#include <cmath>
#include <cstring>

static double now_ms = 0;
static double refresh_ms = 0; // 0: flips wait for nothing
static double end_at_ms = 0;
static int end_asked = 0;
static std::vector<uint32_t> last_picture;
static std::vector<shown_frame> frames_shown;
static int frames_drawn = 0;
static size_t hashed_frames = 0;

constexpr double NO_WAIT_FLIP_MS = 0.2; // a flip that waits for nothing still takes a little

void simulate_display(double hz, double end_ms, size_t hashed)
{
    hashed_frames = hashed;
    refresh_ms = hz > 0 ? 1000.0 / hz : 0;
    end_at_ms = now_ms + end_ms;
    end_asked = 0;
    last_picture.clear();
    frames_shown.clear();
    frames_drawn = 0;
}

double simulated_now()
{
    return now_ms;
}

const std::vector<shown_frame>& shown_frames()
{
    return frames_shown;
}

int drawn_frames()
{
    // The loop reads the input once before its first frame, to drop what came before the
    // show was seen, and then once a frame.
    return frames_drawn > 0 ? frames_drawn - 1 : 0;
}

uint64_t picture_hash(const void* pixels, int width, int height, int pitch)
{
    uint64_t hash = 14695981039346656037ull; // FNV-1a, a pixel at a time
    for (int y = 0; y < height; y++) {
        const uint8_t* row = static_cast<const uint8_t*>(pixels) + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; x++) {
            uint32_t pixel;
            memcpy(&pixel, row + size_t(x) * 4, 4);
            hash = (hash ^ pixel) * 1099511628211ull;
        }
    }
    return hash;
}

// platform/os.h

HANDLE GetCurrentThread()
{
    return nullptr;
}

int SetThreadPriority(HANDLE, int)
{
    return 1;
}

void Sleep(uint32_t milliseconds)
{
    now_ms += milliseconds + SLEEP_LATE_MS;
}

void clock_ms(int32_t* seconds, int32_t* milliseconds)
{
    long long whole = (long long)std::floor(now_ms);
    *seconds = int32_t(whole / 1000);
    *milliseconds = int32_t(whole % 1000);
}

void fine_sleep_begin()
{
}

void fine_sleep_end()
{
}

void watch_end_signals()
{
}

int end_signal_received()
{
    return 0;
}

// platform/video.h

void prepare_video(int)
{
}

SDL_Surface* open_video(int width, int height, int)
{
    return SDL_SetVideoMode(width, height, 32, SDL_SWSURFACE);
}

void video_events()
{
    frames_drawn++;
    if (now_ms < end_at_ms || end_asked)
        return;
    SDL_Event release{};
    release.type = SDL_KEYUP;
    release.key.type = SDL_KEYUP;
    release.key.state = SDL_RELEASED;
    end_asked = SDL_PushEvent(&release) == 0;
}

void video_update(SDL_Surface*, const SDL_Rect*, int)
{
}

void video_flip(SDL_Surface* show)
{
    size_t row_bytes = size_t(show->w) * 4, pixels = size_t(show->w) * size_t(show->h);
    int changed = last_picture.size() != pixels;
    if (changed)
        last_picture.assign(pixels, 0);
    for (int y = 0; y < show->h; y++) {
        const uint8_t* row = static_cast<const uint8_t*>(show->pixels) + size_t(y) * size_t(show->pitch);
        uint32_t* kept = &last_picture[size_t(y) * size_t(show->w)];
        if (memcmp(row, kept, row_bytes) != 0) {
            memcpy(kept, row, row_bytes);
            changed = 1;
        }
    }
    // A new picture was drawn since the last flip, which took its time.
    if (changed)
        now_ms += DRAW_MS;
    long long refresh = 0;
    if (refresh_ms > 0) {
        refresh = (long long)std::floor(now_ms / refresh_ms + 1e-9) + 1;
        now_ms = refresh * refresh_ms;
    } else {
        now_ms += NO_WAIT_FLIP_MS;
    }
    if (changed)
        frames_shown.push_back({now_ms, refresh,
                                frames_shown.size() < hashed_frames ? picture_hash(show->pixels, show->w, show->h, show->pitch) : 0});
}

void close_video()
{
}
