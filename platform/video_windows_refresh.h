// video_windows_refresh.h -- waiting on Windows for the display's next refresh, as the desktop compositor times it
#pragma once

// Returns at the display's next refresh, or at once (0) where Windows does not say when
// refreshes happen: the desktop not composed (Windows 7's basic theme; Wine).
int wait_for_refresh();
