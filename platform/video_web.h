// video_web.h -- the page's display as its entry sets it up: frames paced at the page's refreshes, or unpaced
#pragma once

// frame_ms > 0: each frame goes out at a refresh, frame_ms apart on average in the page and a
// whole number of refreshes apart in full screen (refresh_cadence.h). 0: every frame goes out
// at once, as the checks' fixed runs of frames want.
void pace_page_frames(int frame_ms);
