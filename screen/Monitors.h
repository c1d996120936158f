// The monitors of the screen, as the player's windows and its video output both see
// them: one list and one rule for the monitor nearest a point, so that full screen,
// the auto-hide and the picture agree on the monitor a window is on.
//
// Plain types only; X11Monitors.h reads the list from an X display.
#pragma once

#include <vector>

// A monitor's rectangle in screen (root window) pixels.
struct MonitorRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const MonitorRect &o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// The monitors in the display's order, the primary one first. Never empty when it
// comes from the display: at worst it holds the whole screen.
using MonitorList = std::vector<MonitorRect>;

// The index of the monitor holding the point, else of the one nearest to it (the
// first of equals); -1 for an empty list.
int nearestMonitor(const MonitorList &monitors, int x, int y);

// The box around all monitors; empty for an empty list.
MonitorRect monitorsBox(const MonitorList &monitors);
