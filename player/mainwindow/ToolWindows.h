// What the two tool windows of the main window (the control panel and the
// loop window) share.
#pragma once

#include <wx/accel.h>
#include <wx/string.h>
#include <wx/window.h>

// The main window's menu commands typed in a tool window; the events climb to
// the main window as the parent.
wxAcceleratorTable ToolWindowAccelerators();

// Sets a label only when its text changes, so that it does not flicker.
void SetLabelIfChanged(wxWindow *control, const wxString &text);
