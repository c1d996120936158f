// A connection to the test command's X display for the display tests.
#pragma once

#include <chrono>
#include <thread>

#include <X11/Xlib.h>

// Opens the default display, trying again for up to five seconds: a loaded Xvfb
// now and then refuses a connection made right after another closed. nullptr
// when there is none; the caller closes it.
inline Display *openDisplay()
{
    for (int attempt = 0; attempt < 250; ++attempt) {
        if (Display *display = XOpenDisplay(nullptr))
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}
