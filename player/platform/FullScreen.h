// Full screen as the window system offers it.
#pragma once

class wxWindow;

// Whether a window manager runs that puts windows into full screen itself
// (the EWMH full-screen state). Without one the toolkit's fallback leaves the
// window off the monitor, and the program places it.
bool WindowManagerHandlesFullScreen(wxWindow *window);
