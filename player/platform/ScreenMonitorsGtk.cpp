/*
 * Builds the monitor list for the GUI thread: on an X11 display it uses the shared X11 reader, and
 * elsewhere it walks GDK's monitors. MonitorNearest builds a fresh list on each call and picks
 * from it.
 */
#include "platform/ScreenMonitors.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include "X11Monitors.h"

MonitorList ScreenMonitors()
{
    GdkDisplay *display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display))
        return x11Monitors(gdk_x11_display_get_xdisplay(display));
    // Another window system: the toolkit's own list.
    MonitorList list;
    const int count = display ? gdk_display_get_n_monitors(display) : 0;
    for (int i = 0; i < count; ++i) {
        GdkRectangle g;
        GdkMonitor *monitor = gdk_display_get_monitor(display, i);
        gdk_monitor_get_geometry(monitor, &g);
        const MonitorRect m{g.x, g.y, g.width, g.height};
        // A primary monitor is moved to the front, so list[0] is the primary whatever index GDK
        // gave it.
        if (gdk_monitor_is_primary(monitor))
            list.insert(list.begin(), m);
        else
            list.push_back(m);
    }
    // With no display or no monitors, a 1x1 rect at the origin keeps the list non-empty, so
    // callers may index [0].
    if (list.empty())
        list.push_back(MonitorRect{0, 0, 1, 1});
    return list;
}

MonitorRect MonitorNearest(int x, int y)
{
    const MonitorList list = ScreenMonitors();
    return list[nearestMonitor(list, x, y)];
}
