#include "x11/X11ErrorTrap.h"

#include <mutex>

namespace {

std::mutex g_trapMutex;
Display *g_trapped = nullptr;
int g_errors = 0;
XErrorHandler g_previous = nullptr;

int trapHandler(Display *display, XErrorEvent *event)
{
    if (display == g_trapped) {
        ++g_errors;
        return 0;
    }
    return g_previous ? g_previous(display, event) : 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display *display)
{
    g_trapMutex.lock();
    g_trapped = display;
    g_previous = XSetErrorHandler(trapHandler);
    // Errors of requests sent before the trap are not this scope's.
    XSync(display, False);
    g_errors = 0;
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync(g_trapped, False);
    XSetErrorHandler(g_previous);
    g_trapped = nullptr;
    g_previous = nullptr;
    g_trapMutex.unlock();
}

bool X11ErrorTrap::failed()
{
    XSync(g_trapped, False);
    return g_errors != 0;
}
