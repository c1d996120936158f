/*
 * Reads monitor rectangles from an X server. It tries RandR monitors first, then Xinerama heads,
 * and finally the default screen's full size. Empty or repeated rectangles are dropped along the
 * way. Each query frees the array the server returned before answering.
 */
#include "X11Monitors.h"

#include <algorithm>

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace {

void addOnce(MonitorList &list, const MonitorRect &m)
{
    // Cloned outputs show up as heads of the same place; one is enough.
    if (m.width > 0 && m.height > 0 && std::find(list.begin(), list.end(), m) == list.end())
        list.push_back(m);
}

MonitorList randrMonitors(Display *display)
{
    MonitorList list;
    int event = 0, error = 0, major = 0, minor = 0;
    // RandR monitors need protocol 1.5 or later; an older server gives an empty list, which falls
    // through to Xinerama.
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        major < 1 || (major == 1 && minor < 5))
        return list;
    int count = 0;
    XRRMonitorInfo *info =
        XRRGetMonitors(display, DefaultRootWindow(display), True /* active only */, &count);
    if (!info)
        return list;
    for (int i = 0; i < count; ++i) {
        const MonitorRect m{info[i].x, info[i].y, info[i].width, info[i].height};
        // A primary monitor reported after others moves to the front; when it comes first or is
        // already listed, addOnce adds or skips it like any other.
        if (info[i].primary && !list.empty() &&
            std::find(list.begin(), list.end(), m) == list.end())
            list.insert(list.begin(), m);
        else
            addOnce(list, m);
    }
    XRRFreeMonitors(info);
    return list;
}

MonitorList xineramaMonitors(Display *display)
{
    MonitorList list;
    int event = 0, error = 0;
    if (!XineramaQueryExtension(display, &event, &error) || !XineramaIsActive(display))
        return list;
    int count = 0;
    XineramaScreenInfo *heads = XineramaQueryScreens(display, &count);
    if (!heads)
        return list;
    for (int i = 0; i < count; ++i)
        addOnce(list, MonitorRect{heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height});
    XFree(heads);
    return list;
}

} // namespace

MonitorList x11Monitors(Display *display)
{
    if (!display)
        return MonitorList{};
    MonitorList list = randrMonitors(display);
    if (list.empty())
        list = xineramaMonitors(display);
    // Only here does a rectangle enter that no extension reported, so a non-null display always
    // yields at least one monitor.
    if (list.empty()) {
        const int screen = DefaultScreen(display);
        list.push_back(
            MonitorRect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
    }
    return list;
}
