// The monitor list of an X display: the RandR 1.5 monitors when the server has them,
// else Xinerama's heads, else the whole screen as one monitor.
#pragma once

#include <X11/Xlib.h>

#include "Monitors.h"

// Asks the server (a round trip or two): call it when the windows change, not per
// frame. The caller owns the connection and keeps other threads off it meanwhile.
MonitorList x11Monitors(Display *display);
