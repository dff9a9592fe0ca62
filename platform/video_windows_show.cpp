// video_windows_show.cpp -- rectangles of the show magnified onto SDL's window surface, whole or smooth, in batches
#include "platform/video_windows_show.h"

// SDL's surface on the screen and how the show reaches it.
static SDL_Surface* display = nullptr;
static int whole_factor = 0;
static int picture_x = 0, picture_y = 0;
static int display_byte_order = KEEP_BYTE_ORDER;

void show_onto(SDL_Surface* surface, int factor, int x, int y, int byte_order)
{
    display = surface;
    whole_factor = factor;
    picture_x = x;
    picture_y = y;
    display_byte_order = byte_order;
}

void show_nowhere()
{
    display = nullptr;
}

pixel_plane plane_of(SDL_Surface* surface)
{
    return {static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w, surface->h};
}

// NOTE: SDL's surface here is a DIB section, plain memory that needs no lock.
void show_parts(const pixel_plane* from_show, const SDL_Rect* rects, int count)
{
    pixel_plane from = *from_show, to = plane_of(display);
    SDL_Rect shown[MAX_RECTS];
    for (int first = 0; first < count; first += MAX_RECTS) {
        int batch = count - first < MAX_RECTS ? count - first : MAX_RECTS;
        for (int i = 0; i < batch; i++) {
            const SDL_Rect& r = rects[first + i];
            fit_rect part = {r.x, r.y, r.w, r.h};
            fit_rect drawn;
            if (whole_factor) {
                magnify_whole(&from, part, whole_factor, &to, picture_x, picture_y, display_byte_order);
                drawn = {picture_x + part.x * whole_factor, picture_y + part.y * whole_factor, part.w * whole_factor,
                         part.h * whole_factor};
            } else {
                magnify_smooth(&from, part, &to, display_byte_order, &drawn);
            }
            shown[i] = {Sint16(drawn.x), Sint16(drawn.y), Uint16(drawn.w), Uint16(drawn.h)};
        }
        SDL_UpdateRects(display, batch, shown);
    }
}
