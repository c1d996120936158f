// Catches the X errors of one display connection for the length of a scope, so a
// vanished window or a refused shared-memory attach comes back as a result instead of
// ending the process through Xlib's default handler. Errors of other connections go
// on to the handler that was installed before, on whichever thread they arrive. Traps
// are process-wide (Xlib has one error handler), so they are taken one at a time, by
// any thread; do not nest them.
#pragma once

#include <X11/Xlib.h>

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display *display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap &) = delete;
    X11ErrorTrap &operator=(const X11ErrorTrap &) = delete;

    // Waits until the server has handled every request sent so far and answers whether
    // any of them failed since the trap was set.
    bool failed();

private:
    Display *m_display;
};
