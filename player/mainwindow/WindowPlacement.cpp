#include "mainwindow/WindowPlacement.h"

#include <algorithm>

#include "Monitors.h"

namespace {

bool contains(const WindowRect &r, int x, int y)
{
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

bool overlaps(const WindowRect &a, const WindowRect &b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The monitors of the input, the primary first.
std::vector<WindowRect> monitorsOf(const PlacementInput &in)
{
    if (!in.monitors.empty())
        return in.monitors;
    return {WindowRect{0, 0, in.displayWidth, in.displayHeight}};
}

// The monitor nearest the window's centre (halves truncated), by the rule the video
// output uses.
WindowRect monitorUnder(const std::vector<WindowRect> &monitors, const WindowRect &window)
{
    MonitorList list;
    for (const WindowRect &m : monitors)
        list.push_back(MonitorRect{m.x, m.y, m.w, m.h});
    return monitors[nearestMonitor(list, window.x + window.w / 2, window.y + window.h / 2)];
}

// Pushes a window wholly onto the monitor nearest its centre; the left and top
// edges win over the right and bottom ones.
WindowPoint keepOnMonitor(const std::vector<WindowRect> &monitors, WindowPoint p, int w, int h)
{
    const WindowRect m = monitorUnder(monitors, WindowRect{p.x, p.y, w, h});
    p.x = std::max(std::min(p.x, m.x + m.w - w), m.x);
    p.y = std::max(std::min(p.y, m.y + m.h - h), m.y);
    return p;
}

// A saved tool window position, or the default when there is none or the
// window would be out of reach there; then wholly on its monitor.
WindowPoint toolPosition(const WindowRect &saved, bool useSaved, WindowPoint fallback, int w, int h,
                         const std::function<bool(const WindowRect &)> &onScreen,
                         const std::vector<WindowRect> &monitors)
{
    WindowPoint p = fallback;
    if (saved.w > 0 && saved.h > 0 && useSaved)
        p = WindowPoint{saved.x, saved.y};
    if (!onScreen(WindowRect{p.x, p.y, w, h}))
        p = fallback;
    return keepOnMonitor(monitors, p, w, h);
}

} // namespace

Placement PlaceWindows(const PlacementInput &in,
                       const std::function<bool(const WindowRect &)> &onScreen)
{
    const int W = in.displayWidth;
    const int H = in.displayHeight;
    const std::vector<WindowRect> monitors = monitorsOf(in);
    const WindowRect &primary = monitors.front();
    WindowRect mainSaved = in.mainSaved;
    WindowRect controlSaved = in.controlSaved;
    WindowRect loopSaved = in.loopSaved;
    for (WindowRect *r : {&mainSaved, &controlSaved, &loopSaved})
        if (!overlaps(*r, in.screen))
            r->w = r->h = 0;

    Placement out;
    out.eq = contains(in.screen, in.eqSaved.x, in.eqSaved.y) ? in.eqSaved : WindowPoint{};

    if (mainSaved.w >= 1 && mainSaved.h >= 1 && in.useLastWindowPos) {
        out.main = mainSaved;
    } else {
        // Single precision, as the size was always computed.
        out.main.w = static_cast<int>(0.7f * static_cast<float>(W));
        out.main.h = static_cast<int>(0.7f * static_cast<float>(H));
        out.main.x = primary.x + W / 2 - out.main.w / 2;
        out.main.y = primary.y + 40;
    }

    // Three equal gaps: screen edge, panel, gap, loop window, gap, screen edge; by
    // the sizes the windows really have.
    const int cw = in.controlSize.w > 0 ? in.controlSize.w : kControlPanelWidth;
    const int ch = in.controlSize.h > 0 ? in.controlSize.h : kControlPanelHeight;
    const int lw = in.loopSize.w > 0 ? in.loopSize.w : kLoopWindowWidth;
    const int lh = in.loopSize.h > 0 ? in.loopSize.h : kLoopWindowHeight;
    const int gap = (W - (cw + lw)) / 3;
    const int y = primary.y + H - (std::max(ch, lh) + 10);
    WindowPoint control{primary.x + gap, y};
    WindowPoint loop{primary.x + 2 * gap + cw, y};
    if (gap < 0) {
        // Side by side one would run off the screen.
        control = WindowPoint{primary.x + (W - cw) / 2, primary.y + H - (ch + 10)};
        loop = WindowPoint{primary.x + (W - lw) / 2, control.y - (lh + 10)};
    }
    out.control =
        toolPosition(controlSaved, in.useLastWindowPos, control, cw, ch, onScreen, monitors);
    out.loop = toolPosition(loopSaved, in.useLastWindowPos, loop, lw, lh, onScreen, monitors);
    return out;
}

bool CaptionStripOnScreen(const WindowRect &window, int captionHeight, int borderHeight,
                          int buttonWidth, const std::function<bool(int x, int y)> &onMonitor)
{
    const int top = window.y;
    const int bottom = window.y + captionHeight + borderHeight;
    const int left = window.x + buttonWidth;
    const int right = window.x + window.w - 3 * buttonWidth;
    return (onMonitor(left, top) && onMonitor(left, bottom)) ||
           (onMonitor(right, bottom) && onMonitor(right, top));
}

WindowPoint CentrePosition(const WindowRect &window, const WindowRect &over)
{
    return WindowPoint{over.x + (over.w - window.w) / 2, over.y + (over.h - window.h) / 2};
}
