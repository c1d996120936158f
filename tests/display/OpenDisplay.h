// A connection to the test command's X display for the display tests.
#pragma once

#include <chrono>

#include <X11/Xlib.h>

#include "../support/WaitUntil.h"

// Opens the default display, trying again for up to five seconds: a loaded Xvfb
// now and then refuses a connection made right after another closed. nullptr
// when there is none; the caller closes it.
inline Display *openDisplay()
{
    Display *display = nullptr;
    waitUntil([&] { return (display = XOpenDisplay(nullptr)) != nullptr; },
              std::chrono::seconds(5));
    return display;
}
