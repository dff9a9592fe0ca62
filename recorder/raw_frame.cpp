// raw_frame.cpp -- names a surface's byte order for ffmpeg, and copies out padded rows or repacks other layouts
#include "recorder/raw_frame.h"

#include <cstring>
#include <vector>

static const char REPACKED_FORMAT[] = "rgb0";
static std::vector<unsigned char> packed_rows; // used only when rows are padded or repacked

const char* raw_pixel_format(const SDL_PixelFormat* format)
{
    if (format->BytesPerPixel != 4 || format->Gmask != 0x0000FF00)
        return nullptr;
    // Masks are of the pixel as a number; ffmpeg names the bytes in memory order (little-endian here).
    if (format->Rmask == 0x000000FF && format->Bmask == 0x00FF0000)
        return "rgb0";
    if (format->Rmask == 0x00FF0000 && format->Bmask == 0x000000FF)
        return "bgr0";
    return nullptr;
}

const char* raw_frame_format(const SDL_PixelFormat* format)
{
    const char* name = raw_pixel_format(format);
    return name ? name : REPACKED_FORMAT;
}

const unsigned char* raw_frame_bytes(const SDL_Surface* frame)
{
    const size_t row = static_cast<size_t>(frame->w) * 4;
    const unsigned char* pixels = static_cast<const unsigned char*>(frame->pixels);
    if (!raw_pixel_format(frame->format)) {
        packed_rows.resize(row * frame->h);
        unsigned char* out = packed_rows.data();
        for (int y = 0; y < frame->h; y++)
            for (int x = 0; x < frame->w; x++, out += 4) {
                Uint32 pixel = 0;
                memcpy(&pixel, pixels + static_cast<size_t>(frame->pitch) * y + x * frame->format->BytesPerPixel,
                       frame->format->BytesPerPixel);
                SDL_GetRGB(pixel, frame->format, &out[0], &out[1], &out[2]);
                out[3] = 0;
            }
        return packed_rows.data();
    }
    if (static_cast<size_t>(frame->pitch) != row) {
        packed_rows.resize(row * frame->h);
        for (int y = 0; y < frame->h; y++)
            memcpy(packed_rows.data() + row * y, pixels + static_cast<size_t>(frame->pitch) * y, row);
        return packed_rows.data();
    }
    return pixels;
}
