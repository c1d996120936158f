#include "mainwindow/ScreenGeometry.h"

#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/settings.h>
#include <wx/window.h>

namespace {

WindowRect toRect(const wxRect &r)
{
    return WindowRect{r.x, r.y, r.width, r.height};
}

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
    return CaptionStripOnScreen(rect, caption, border, caption, [](int x, int y) {
        return wxDisplay::GetFromPoint(wxPoint(x, y)) != wxNOT_FOUND;
    });
}

void CentreWindowOver(wxWindow *window, wxWindow *over)
{
    const WindowPoint p = CentrePosition(toRect(window->GetRect()), toRect(over->GetRect()));
    window->Move(p.x, p.y);
}

PlacementInput DisplayForPlacement()
{
    PlacementInput in;
    wxDisplaySize(&in.displayWidth, &in.displayHeight);
    in.screen = WindowRect{0, 0, in.displayWidth, in.displayHeight};
    const unsigned count = wxDisplay::GetCount();
    if (count > 1) {
        wxRect all = wxDisplay(0u).GetGeometry();
        for (unsigned i = 1; i < count; ++i)
            all.Union(wxDisplay(i).GetGeometry());
        in.screen = toRect(all);
    }
    return in;
}
