// video_windows_presenter.cpp -- full screen's presenter thread: takes each flipped frame, finds what changed, shows it
#include "platform/video_windows_presenter.h"

#include "platform/os.h"
#include "platform/video_changes.h"
#include "platform/video_windows_show.h"

#include <SDL_thread.h>
#include <cstring>
#include <vector>

// The frame the last flip handed over (pending, when set), the one being shown, and the one
// shown before it, to compare with. The lock guards the pending frame and the two flags.
static SDL_Thread* presenter = nullptr;
static SDL_mutex* frame_lock = nullptr;
static SDL_cond* frame_handed = nullptr;
static std::vector<uint32_t> pending_frame, presented_frame, shown_frame;
static std::vector<SDL_Rect> changed;
static int frame_pending = 0, presenter_stop = 0;
static int shown_once = 0;
static int frame_w = 0, frame_h = 0;

// Shows what changed in presented_frame since shown_frame; all of it the first time.
static void show_changes()
{
    int count = find_changes(presented_frame.data(), shown_frame.data(), frame_w, frame_h, !shown_once,
                             changed.data());
    shown_once = 1;
    pixel_plane from = {presented_frame.data(), frame_w, frame_w, frame_h};
    show_parts(&from, changed.data(), count);
}

static int present_frames(void*)
{
    // As urgent as the frame loop (startup.cpp raises it too): both must finish within a frame.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    SDL_LockMutex(frame_lock);
    for (;;) {
        while (!frame_pending && !presenter_stop)
            SDL_CondWait(frame_handed, frame_lock);
        if (presenter_stop)
            break;
        // A flip that comes while a frame is being shown replaces the one pending: a frame
        // too slow to show is skipped, and the show keeps its pace.
        presented_frame.swap(pending_frame);
        frame_pending = 0;
        SDL_UnlockMutex(frame_lock);
        show_changes();
        SDL_LockMutex(frame_lock);
    }
    SDL_UnlockMutex(frame_lock);
    return 0;
}

int start_presenter(int width, int height)
{
    frame_w = width;
    frame_h = height;
    size_t pixels = size_t(width) * size_t(height);
    pending_frame.assign(pixels, 0);
    presented_frame.assign(pixels, 0);
    shown_frame.assign(pixels, 0);
    changed.assign(size_t(most_changes(height)), SDL_Rect{});
    shown_once = frame_pending = presenter_stop = 0;
    if (!(frame_lock = SDL_CreateMutex()) || !(frame_handed = SDL_CreateCond()))
        return 0;
    presenter = SDL_CreateThread(present_frames, nullptr);
    return presenter != nullptr;
}

void stop_presenter()
{
    if (presenter) {
        SDL_LockMutex(frame_lock);
        presenter_stop = 1;
        SDL_CondSignal(frame_handed);
        SDL_UnlockMutex(frame_lock);
        SDL_WaitThread(presenter, nullptr);
    }
    presenter = nullptr;
    if (frame_handed)
        SDL_DestroyCond(frame_handed);
    frame_handed = nullptr;
    if (frame_lock)
        SDL_DestroyMutex(frame_lock);
    frame_lock = nullptr;
    for (std::vector<uint32_t>* frame : {&pending_frame, &presented_frame, &shown_frame})
        std::vector<uint32_t>().swap(*frame);
    std::vector<SDL_Rect>().swap(changed);
}

int presenter_running()
{
    return presenter != nullptr;
}

void hand_frame(SDL_Surface* show)
{
    SDL_LockMutex(frame_lock);
    size_t row_bytes = size_t(frame_w) * sizeof(uint32_t);
    for (int y = 0; y < frame_h; y++)
        memcpy(&pending_frame[size_t(y) * size_t(frame_w)], static_cast<Uint8*>(show->pixels) + y * show->pitch,
               row_bytes);
    frame_pending = 1;
    SDL_CondSignal(frame_handed);
    SDL_UnlockMutex(frame_lock);
}
