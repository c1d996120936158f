#include "mainwindow/WindowPlacement.h"

namespace {

bool contains(const WindowRect &r, int x, int y)
{
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

bool overlaps(const WindowRect &a, const WindowRect &b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A saved tool window position, or the default when there is none or the
// window would be out of reach there.
WindowPoint toolPosition(const WindowRect &saved, bool useSaved, WindowPoint fallback, int w, int h,
                         const std::function<bool(const WindowRect &)> &onScreen)
{
    WindowPoint p = fallback;
    if (saved.w > 0 && saved.h > 0 && useSaved)
        p = WindowPoint{saved.x, saved.y};
    if (!onScreen(WindowRect{p.x, p.y, w, h}))
        p = fallback;
    return p;
}

} // namespace

Placement PlaceWindows(const PlacementInput &in,
                       const std::function<bool(const WindowRect &)> &onScreen)
{
    const int W = in.displayWidth;
    const int H = in.displayHeight;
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
        out.main.x = W / 2 - out.main.w / 2;
        out.main.y = 40;
    }

    // Three equal gaps: screen edge, panel, gap, loop window, gap, screen edge.
    const int gap = (W - (kControlPanelWidth + kLoopWindowWidth)) / 3;
    const int y = H - 175;
    out.control = toolPosition(controlSaved, in.useLastWindowPos, WindowPoint{gap, y},
                               kControlPanelWidth, kControlPanelHeight, onScreen);
    out.loop =
        toolPosition(loopSaved, in.useLastWindowPos, WindowPoint{2 * gap + kControlPanelWidth, y},
                     kLoopWindowWidth, kLoopWindowHeight, onScreen);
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
