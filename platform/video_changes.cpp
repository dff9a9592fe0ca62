// video_changes.cpp -- the changed rectangles between two frames, band by band, merged where that costs little
#include "platform/video_changes.h"

#include <cstddef>
#include <cstring>

int most_changes(int height)
{
    return (height + BAND_ROWS - 1) / BAND_ROWS;
}

// Grows the rectangle to take in the next band's, where their bounds cover little more than
// the two: every rectangle costs the system a call or two of its own.
static int merges(SDL_Rect* rect, SDL_Rect next)
{
    int left = rect->x < next.x ? rect->x : next.x;
    int right = rect->x + rect->w > next.x + next.w ? rect->x + rect->w : next.x + next.w;
    long merged = long(right - left) * long(next.y + next.h - rect->y);
    long apart = long(rect->w) * long(rect->h) + long(next.w) * long(next.h);
    if (merged * MERGE_SHARE_BELOW > apart * MERGE_SHARE_ABOVE)
        return 0;
    *rect = {Sint16(left), rect->y, Uint16(right - left), Uint16(next.y + next.h - rect->y)};
    return 1;
}

int find_changes(const uint32_t* now_frame, uint32_t* before_frame, int width, int height, int everything,
                 SDL_Rect* changed)
{
    int count = 0;
    size_t row_bytes = size_t(width) * sizeof(uint32_t);
    for (int band = 0; band < height; band += BAND_ROWS) {
        int rows = height - band < BAND_ROWS ? height - band : BAND_ROWS;
        int left = width, right = -1;
        for (int y = band; y < band + rows; y++) {
            const uint32_t* now = &now_frame[size_t(y) * size_t(width)];
            uint32_t* before = &before_frame[size_t(y) * size_t(width)];
            if (!everything && memcmp(now, before, row_bytes) == 0)
                continue;
            int first = 0, last = width - 1;
            // NOTE: the row differs somewhere, so neither scan runs off its end.
            if (!everything) {
                while (now[first] == before[first])
                    first++;
                while (now[last] == before[last])
                    last--;
            }
            left = first < left ? first : left;
            right = last > right ? last : right;
            memcpy(before, now, row_bytes);
        }
        if (right < left)
            continue;
        SDL_Rect band_rect = {Sint16(left), Sint16(band), Uint16(right - left + 1), Uint16(rows)};
        if (count > 0 && merges(&changed[count - 1], band_rect))
            continue;
        changed[count++] = band_rect;
    }
    return count;
}
