// The video surface: the main window's client area, a child window with a
// native X11 window of its own that the video output draws into. While no
// medium plays it shows a status text.
#pragma once

#include <functional>

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/window.h>

class VideoCanvas : public wxWindow {
public:
    explicit VideoCanvas(wxWindow *parent);

    // Shows the text now, centred on the active-border colour.
    void ShowStatusText(const wxString &text);
    // Drops the status text and clears the surface to the background colour
    // (the colour key) at once.
    void Clear();
    // Called with the damaged area (client coordinates) when the toolkit asks
    // for a paint while the picture shows: the picture must be drawn again.
    void SetExposeHandler(std::function<void(const wxRect &)> handler)
    {
        m_exposeHandler = std::move(handler);
    }
    const wxString &StatusText() const
    {
        return m_statusText;
    }

private:
    void OnPaint(wxPaintEvent &event);
    void OnSize(wxSizeEvent &event);

    wxString m_statusText;
    bool m_clearPending;
    std::function<void(const wxRect &)> m_exposeHandler;
};
