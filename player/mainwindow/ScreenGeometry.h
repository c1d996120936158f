// Monitors and window positions, through the window system's monitor list.
#pragma once

#include "mainwindow/WindowPlacement.h"

class wxWindow;

// Whether a window can be grabbed by its caption: the caption strip test over
// the connected monitors.
bool IsWindowOnScreen(wxWindow *window);
// The same test for a window that would stand at `rect` (metrics of `window`).
bool IsWindowRectOnScreen(const WindowRect &rect, wxWindow *window);

// Moves a window so that it is centred over another one (size unchanged).
void CentreWindowOver(wxWindow *window, wxWindow *over);

// The primary display's size, the monitors, and the screen the placement works
// in: the primary display, or the bounding box of all monitors when there are several.
PlacementInput DisplayForPlacement();
