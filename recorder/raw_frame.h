// raw_frame.h -- a frame's pixels as ffmpeg reads raw video: whole rows of four bytes a pixel, no padding
#pragma once

#include <SDL.h>

// ffmpeg's name for the byte order of a 32-bit surface's pixels (rgb0 or bgr0), or null for
// any other layout, which raw_frame_bytes then repacks.
const char* raw_pixel_format(const SDL_PixelFormat* format);
// ffmpeg's name for the bytes raw_frame_bytes hands out for surfaces of this format.
const char* raw_frame_format(const SDL_PixelFormat* format);
// The frame's w x h pixels in raw_frame_format, row after row: its own pixels where they
// are already so, else a copy valid until the next call.
const unsigned char* raw_frame_bytes(const SDL_Surface* frame);
