#include "x11/X11ErrorTrap.h"

#include <atomic>
#include <mutex>

namespace {

// Xlib calls the error handler on whichever thread reads an error: the trap's own
// display only on the thread that holds the trap (the connection is used under the
// driver's lock), every other connection (the toolkit's, the engine's outputs) on
// its own thread, at any moment. So the handler reads only atomics.
std::mutex g_trapMutex; // one trap at a time
std::atomic<Display *> g_trapped{nullptr};
std::atomic<int> g_errors{0};
// The handler the traps stand on. Kept after a trap ends: a thread already on its way
// into trapHandler then still passes its error on.
std::atomic<XErrorHandler> g_previous{nullptr};

int trapHandler(Display *display, XErrorEvent *event)
{
    if (display == g_trapped.load()) {
        g_errors.fetch_add(1);
        return 0;
    }
    const XErrorHandler previous = g_previous.load();
    return previous ? previous(display, event) : 0;
}

// A round trip only when the server has not yet answered for every request sent: after
// one, their errors have all been read.
void syncIfPending(Display *display)
{
    if (XLastKnownRequestProcessed(display) != XNextRequest(display) - 1)
        XSync(display, False);
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display *display) : m_display(display)
{
    g_trapMutex.lock();
    g_trapped.store(display);
    const XErrorHandler previous = XSetErrorHandler(trapHandler);
    // Our own handler comes back when someone restores it after a trap has ended;
    // standing on it would make the handler call itself.
    if (previous != trapHandler)
        g_previous.store(previous);
    // Errors of requests sent before the trap are not this scope's.
    syncIfPending(display);
    g_errors.store(0);
}

X11ErrorTrap::~X11ErrorTrap()
{
    syncIfPending(m_display);
    XSetErrorHandler(g_previous.load());
    g_trapped.store(nullptr);
    g_trapMutex.unlock();
}

bool X11ErrorTrap::failed()
{
    XSync(m_display, False);
    return g_errors.load() != 0;
}
