/*
 * Answers screen questions for window placement from the window system's monitor list and the
 * toolkit's caption metrics. It converts toolkit rectangles to WindowRect and hands the decisions
 * to the pure placement functions, supplying a point-on-monitor test where they need one.
 */
#include "mainwindow/ScreenGeometry.h"

#include <wx/gdicmn.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "platform/ScreenMonitors.h"

namespace {

WindowRect toRect(const wxRect &r)
{
    return WindowRect{r.x, r.y, r.width, r.height};
}

// The toolkit gives -1 for a metric it cannot report; that and 0 both fall back.
int metric(wxSystemMetric which, wxWindow *window, int fallback)
{
    const int value = wxSystemSettings::GetMetric(which, window);
    return value > 0 ? value : fallback;
}

} // namespace

bool IsWindowOnScreen(wxWindow *window)
{
    if (!window)
        return false;
    return IsWindowRectOnScreen(toRect(window->GetRect()), window);
}

bool IsWindowRectOnScreen(const WindowRect &rect, wxWindow *window)
{
    // GTK reports no caption metrics without a window manager; a usual
    // caption is about 24 pixels high with square buttons.
    const int caption = metric(wxSYS_CAPTION_Y, window, 24);
    const int border = metric(wxSYS_BORDER_Y, window, 1);
    const MonitorList monitors = ScreenMonitors();
    return CaptionStripOnScreen(rect, caption, border, caption, [&monitors](int x, int y) {
        // The monitor edges are half-open: a point at x == m.x + m.width lies on no monitor.
        for (const MonitorRect &m : monitors)
            if (x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height)
                return true;
        return false;
    });
}

void CentreWindowOver(wxWindow *window, wxWindow *over)
{
    // Only the position is computed; the window's own size is kept.
    const WindowPoint p = CentrePosition(toRect(window->GetRect()), toRect(over->GetRect()));
    window->Move(p.x, p.y);
}

PlacementInput DisplayForPlacement()
{
    PlacementInput in;
    const MonitorList monitors = ScreenMonitors();
    for (const MonitorRect &m : monitors)
        in.monitors.push_back(WindowRect{m.x, m.y, m.width, m.height});
    in.displayWidth = monitors.front().width;
    in.displayHeight = monitors.front().height;
    in.screen = in.monitors.front();
    // With several monitors the placement works in their bounding box, which can include areas
    // that no monitor shows; the on-screen test above still checks real monitors.
    if (monitors.size() > 1) {
        const MonitorRect all = monitorsBox(monitors);
        in.screen = WindowRect{all.x, all.y, all.width, all.height};
    }
    return in;
}
