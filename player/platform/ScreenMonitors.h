// The monitors the player's windows are on, from the window system: the same list and
// nearest-monitor rule the video output uses (screen/Monitors.h). GUI thread only.
#pragma once

#include "Monitors.h"

// Asked afresh at every call (monitors come and go); the primary first, never empty.
MonitorList ScreenMonitors();

// The monitor nearest to a point in screen pixels.
MonitorRect MonitorNearest(int x, int y);
