/*
 * Passes every key but digits and Backspace on to the owning loop window's handlers; digits and
 * Backspace stay with the read-only field.
 */
#include "loops/MyNumericLoopTextCtrl.h"

#include "loops/LoopFrame.h"

namespace {

bool staysInField(int keyCode)
{
    return (keyCode >= '0' && keyCode <= '9') ||
           (keyCode >= WXK_NUMPAD0 && keyCode <= WXK_NUMPAD9) || keyCode == WXK_BACK;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MyNumericLoopTextCtrl, wxTextCtrl)
    EVT_KEY_DOWN(MyNumericLoopTextCtrl::OnKeyDown)
    EVT_KEY_UP(MyNumericLoopTextCtrl::OnKeyUp)
wxEND_EVENT_TABLE()
    // clang-format on

    MyNumericLoopTextCtrl::MyNumericLoopTextCtrl(LoopFrame *owner, wxWindowID id,
                                                 const wxString &value, const wxPoint &position,
                                                 const wxSize &size)
    : wxTextCtrl(owner, id, value, position, size, wxTE_READONLY | wxTE_CENTRE), owner(owner)
{
}

void MyNumericLoopTextCtrl::OnKeyDown(wxKeyEvent &event)
{
    if (staysInField(event.GetKeyCode())) {
        // Skipping lets the field's own handling see the key.
        event.Skip();
        return;
    }
    // The window's handler takes the key, and Skip(false) keeps it away from the field's own
    // handling.
    owner->OnKeyDown(event);
    event.Skip(false);
}

void MyNumericLoopTextCtrl::OnKeyUp(wxKeyEvent &event)
{
    // Every key up, digit or not, reaches the window.
    owner->OnKeyUp(event);
}
