// When the main window's idle pass hides the mouse cursor and the tool windows
// in full screen, and which tool window it brings forward instead.
#pragma once

#include <cstdint>

#include "mainwindow/WindowPlacement.h"

// Mouse inactivity before the cursor and the tool windows go, in ms.
constexpr uint32_t kAutoHideDelayMs = 200;
// An activity time far enough in the past that the next pass acts at once.
constexpr uint32_t kActivityLongAgo = 200;

// Whether the delay since the last activity has passed (the clock wraps).
bool AutoHideDelayPassed(uint32_t now, uint32_t lastActivity);

enum class AutoHideAction {
    Nothing,    // the pointer is on the bottom strip of the main window
    RaisePanel, // the pointer rests on the control panel
    RaiseLoop,  // the pointer rests on the loop window
    Hide,       // the pointer rests above the bottom strip: hide (in full screen)
};

// Screen rectangles and the pointer, in screen pixels. A hidden tool window
// is under no pointer.
struct AutoHideScene {
    WindowRect panel;
    bool panelShown = false;
    WindowRect loop;
    bool loopShown = false;
    bool loopMode = false;
    WindowRect main;
    int pointerX = 0;
    int pointerY = 0;
};

AutoHideAction DecideAutoHide(const AutoHideScene &scene);

// The point where the monitor under a window is looked for: the centre of its
// screen rectangle, halves truncated.
WindowPoint WindowCentre(const WindowRect &window);
