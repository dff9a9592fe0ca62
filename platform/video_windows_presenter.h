// video_windows_presenter.h -- full screen's presenter on Windows: a thread that shows what each flip changed
#pragma once

#include <SDL.h>

// Starts the presenter for a width x height show; 0 when it cannot be had. Needs show_onto first.
int start_presenter(int width, int height);
// Stops it and frees its frames; harmless when it never started.
void stop_presenter();
// 1 while the presenter runs.
int presenter_running();
// Hands the show's surface over as the next frame to show, and returns at once.
void hand_frame(SDL_Surface* show);
