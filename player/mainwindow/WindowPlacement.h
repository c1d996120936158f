// Where the main window and the two tool windows open, from the display size
// and the rectangles saved at the end of the last run.
#pragma once

#include <functional>
#include <vector>

// A window's position and outer size in screen pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct WindowPoint {
    int x = -1;
    int y = -1;
};

struct PlacementInput {
    int displayWidth = 0; // the primary display
    int displayHeight = 0;
    WindowRect screen; // the primary display, or the virtual screen of all monitors
    // The monitors, the primary first (its place is the primary display's); empty:
    // the primary display at (0, 0) alone.
    std::vector<WindowRect> monitors;
    // The tool windows' outer sizes as the toolkit made them (w and h; 0: the
    // requested sizes below).
    WindowRect controlSize;
    WindowRect loopSize;
    WindowRect mainSaved;    // MainWindowPos
    WindowRect controlSaved; // ControlWindowPos
    WindowRect loopSaved;    // LoopWindowPos
    WindowPoint eqSaved;     // EQWindowPos
    bool useLastWindowPos = true;
};

struct Placement {
    WindowRect main;     // size, then position, of the main window
    WindowPoint control; // the control panel's position
    WindowPoint loop;    // the loop window's position
    WindowPoint eq;      // the equaliser window's position; (-1, -1) for the default
};

// Sizes the tool windows are asked for; the toolkit's controls may make them larger.
constexpr int kControlPanelWidth = 665;
constexpr int kControlPanelHeight = 165;
constexpr int kLoopWindowWidth = 495;
constexpr int kLoopWindowHeight = 165;

// Decides the placement. onScreen answers whether a tool window at the given
// rectangle can be grabbed by its caption (IsWindowOnScreen); a tool window
// that cannot falls back to its default position. By default the panel and the
// loop window stand side by side 10 pixels above the primary display's bottom,
// with three equal gaps between its edges and them; where they do not fit side by
// side, the loop window stands above the panel, both centred across. Every tool
// window ends up wholly on the monitor nearest its centre (pushed in from an edge
// it crosses; a window wider or taller than the monitor keeps its left or top edge
// on it).
Placement PlaceWindows(const PlacementInput &in,
                       const std::function<bool(const WindowRect &)> &onScreen);

// The caption strip test behind IsWindowOnScreen: the strip along the top of
// the window, from one button width in from the left to three from the right,
// counts as on screen when both ends of its left edge, or of its right edge,
// lie on a monitor.
bool CaptionStripOnScreen(const WindowRect &window, int captionHeight, int borderHeight,
                          int buttonWidth, const std::function<bool(int x, int y)> &onMonitor);

// The position that centres a window of the given size over another window.
WindowPoint CentrePosition(const WindowRect &window, const WindowRect &over);
