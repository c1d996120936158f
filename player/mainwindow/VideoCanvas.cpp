#include "mainwindow/VideoCanvas.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>

namespace {

int luminance(const wxColour &c)
{
    return (c.Red() * 299 + c.Green() * 587 + c.Blue() * 114) / 1000;
}

// The status area's colour: the active window border's, unless the theme
// gives it the button face's colour (GTK themes do), which would hide the
// text; then the button face darkened as much as the classic pair differs.
wxColour statusBackground(const wxColour &text)
{
    const wxColour border = wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVEBORDER);
    int difference = luminance(text) - luminance(border);
    if (difference < 0)
        difference = -difference;
    if (difference >= 40)
        return border;
    return text.ChangeLightness(75);
}

} // namespace

VideoCanvas::VideoCanvas(wxWindow *parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
               wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS, "videocanvas"),
      m_clearPending(true)
{
    // Only the paint handler draws here and the toolkit erases nothing; what
    // the X server clears when a window over the picture goes, the expose
    // handler has the video output draw again.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VideoCanvas::OnPaint, this);
    Bind(wxEVT_SIZE, &VideoCanvas::OnSize, this);
}

void VideoCanvas::ShowStatusText(const wxString &text)
{
    m_statusText = text;
    Refresh(false);
    Update();
}

void VideoCanvas::Clear()
{
    m_statusText.clear();
    m_clearPending = true;
    Refresh(true);
    Update();
}

void VideoCanvas::OnSize(wxSizeEvent &event)
{
    if (!m_statusText.empty())
        Refresh(false);
    event.Skip();
}

void VideoCanvas::OnPaint(wxPaintEvent &)
{
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    if (m_statusText.empty()) {
        if (m_clearPending) {
            dc.SetBackground(wxBrush(GetBackgroundColour()));
            dc.Clear();
            m_clearPending = false;
        } else if (m_exposeHandler) {
            m_exposeHandler(GetUpdateRegion().GetBox());
        }
        return; // the picture comes from the video output
    }
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour border = statusBackground(face);
    dc.SetBrush(wxBrush(border));
    dc.SetPen(wxPen(border, 1));
    dc.DrawRectangle(0, 0, client.x, client.y);

    dc.SetFont(wxFont(24, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(face);
    dc.SetTextBackground(border);
    const wxSize text = dc.GetTextExtent(m_statusText);
    dc.DrawText(m_statusText, std::max(0, (client.x - text.x) / 2),
                std::max(0, (client.y - text.y) / 2));
}
