// A time field of the loop window, and its focus sink: a read-only text field
// that shows a number. Digits and Backspace stay with the field; every other
// key goes to the loop window's keyboard handling, so that the map's keys
// work while a field has the focus.
#pragma once

#include <wx/textctrl.h>

class LoopFrame;

class MyNumericLoopTextCtrl : public wxTextCtrl {
public:
    MyNumericLoopTextCtrl(LoopFrame *owner, wxWindowID id, const wxString &value,
                          const wxPoint &position, const wxSize &size);

    LoopFrame *owner;

private:
    void OnKeyDown(wxKeyEvent &event);
    void OnKeyUp(wxKeyEvent &event);

    wxDECLARE_EVENT_TABLE();
};
