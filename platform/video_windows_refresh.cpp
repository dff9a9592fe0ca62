// video_windows_refresh.cpp -- the display's next refresh on Windows, from the desktop compositor's timing
//
// The compositor says when its last refresh was and how far apart refreshes are, both on
// the performance counter; the next refresh follows from those. The wait sleeps in whole
// milliseconds (the frame loop has asked for a fine sleep), so it ends up to about a
// millisecond after the refresh: early enough for the frame that follows to be drawn and
// shown by the next one.
#include "platform/video_windows_refresh.h"

#include "platform/os.h"

#include <cstring>
#include <dwmapi.h>

int wait_for_refresh()
{
    // NOTE: Wine answers the timing call from its display mode's rate and a timer of its own,
    // which is no refresh at all; it says the desktop is not composed, and so is not waited for.
    BOOL composed = FALSE;
    if (FAILED(DwmIsCompositionEnabled(&composed)) || !composed)
        return 0;
    DWM_TIMING_INFO timing;
    memset(&timing, 0, sizeof(timing));
    timing.cbSize = sizeof(timing);
    if (FAILED(DwmGetCompositionTimingInfo(nullptr, &timing)) || timing.qpcRefreshPeriod == 0 ||
        timing.qpcVBlank == 0)
        return 0;
    LARGE_INTEGER now, frequency;
    if (!QueryPerformanceCounter(&now) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        return 0;
    long long period = static_cast<long long>(timing.qpcRefreshPeriod);
    long long last = static_cast<long long>(timing.qpcVBlank);
    long long since = now.QuadPart - last;
    long long next = since < 0 ? last : last + (since / period + 1) * period;
    for (;;) {
        QueryPerformanceCounter(&now);
        long long left = next - now.QuadPart;
        if (left <= 0)
            return 1;
        // Rounded up, so that one sleep mostly does.
        Sleep(static_cast<DWORD>((left * 1000 + frequency.QuadPart - 1) / frequency.QuadPart));
    }
}
