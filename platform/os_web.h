// os_web.h -- the browser's share of the OS services: how long the show has kept the page from running, a frame's wait done
#pragma once

// Milliseconds since the show last gave the browser its turn (a Sleep of any length).
double ms_since_yield();
// The frame has waited for its refresh and given the browser its turn (video_web.cpp): the
// loop's next Sleep, the rest of that frame's budget, is then already spent and returns at once.
void frame_waited();
