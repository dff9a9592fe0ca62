// video_changes.h -- what changed between two frames, as few rectangles as the frame's bands allow
//
// Plain arithmetic on 32-bit pixel rows, for a presenter that shows only what changed.
#pragma once

#include <SDL.h>
#include <cstdint>

// Changes are looked for in bands of this many rows; each band's rectangle spans the columns
// from its first change to its last.
constexpr int BAND_ROWS = 20;
// Two bands' rectangles become one where their bounds are at most 5/4 of their areas.
constexpr long MERGE_SHARE_ABOVE = 5, MERGE_SHARE_BELOW = 4;

// The most rectangles find_changes can give for a frame of this many rows: one a band.
int most_changes(int height);
// Compares frame now with before (both width x height, rows packed) band by band, copies every
// changed row into before, and writes the changed rectangles top to bottom into changed (room
// for most_changes(height)); with everything set, every row counts as changed. Returns the count.
int find_changes(const uint32_t* now, uint32_t* before, int width, int height, int everything, SDL_Rect* changed);
