// video_windows_show.h -- rectangles of the show magnified onto SDL's window surface on Windows
#pragma once

#include "platform/video_magnify.h"

#include <SDL.h>

// A whole batch of rectangles is handed to the system in one call; a longer list goes in batches.
constexpr int MAX_RECTS = 32;

// Where the show goes from now on: SDL's surface on the screen, a whole factor (0 where full
// screen magnifies smoothly), the picture's top left corner and the display's byte order
// against the show's.
void show_onto(SDL_Surface* display, int whole_factor, int picture_x, int picture_y, int byte_order);
// Forgets the display; before SDL_Quit frees it.
void show_nowhere();
// The pixels of a 32-bit surface as a plane.
pixel_plane plane_of(SDL_Surface* surface);
// Magnifies these rectangles of the show into SDL's surface and puts them on the screen.
void show_parts(const pixel_plane* from_show, const SDL_Rect* rects, int count);
