// video_fit.h -- how the show is magnified on a display: a window's whole factor, full screen's picture and filter
//
// Plain arithmetic, shared by every platform's video file and tested once.
#pragma once

struct fit_rect {
    int x, y, w, h;
};

// The largest whole scale (1, 2, 3...) at which a width x height window fits within about
// 90 % of the area's width and height (room for its frame and the panels); 1 where even that
// does not fit.
int window_scale(int width, int height, int area_width, int area_height);
// A window that is to show width x height at a whole factor of physical pixels, where the
// library sizes windows in logical units, logical_width of them across a display that is
// physical_width pixels wide (a scaled Wayland output): the scale to ask for in logical units.
// Rounded up, in steps of 1/10000, so that the window's pixels hold the whole factor even
// where the logical size cannot be exact (at 150 %, 1066.67 x 800 for 1600 x 1200).
double logical_window_scale(int width, int height, int factor, int physical_width, int logical_width);
// Full screen: the largest picture of the show's shape that fills the display's height (or,
// on a display relatively taller, its width), centred; the rest is black.
fit_rect fullscreen_picture(int width, int height, int display_width, int display_height);
// 1 when full screen magnifies width x height by a whole factor above 1 on this display, where
// nearest-neighbour keeps every pixel an even square; 0 where smooth filtering is kinder.
int fullscreen_whole_scale(int width, int height, int display_width, int display_height);
