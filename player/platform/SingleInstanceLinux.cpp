/*
 * Takes a per-user lock file with flock, and for a second start finds the first instance's window
 * over Xlib and activates it. The constructor opens the file and tries a non-blocking exclusive
 * lock, keeping the descriptor open so the lock holds until exit. RaiseWindowByTitle opens its own
 * display connection and sets a no-op error handler. It walks the window tree up to four levels
 * below the root, matching the title and then visibility. It sends _NET_ACTIVE_WINDOW to the root.
 */
#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

std::string lockFolder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return runtime;
    const char *home = std::getenv("HOME");
    // Without HOME the cache folder goes under /tmp. mkdir's result is ignored: an existing folder
    // is fine, and a folder that cannot be made shows up as open failing with ENOENT, which leaves
    // m_first true.
    std::string folder = std::string(home && *home ? home : "/tmp") + "/.cache";
    mkdir(folder.c_str(), 0700);
    return folder;
}

std::string windowTitle(Display *display, Window window, Atom netWmName, Atom utf8)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string title;
    // The length 1024 counts 32-bit units. Only 8-bit UTF8_STRING data is taken; any other type,
    // or an empty title, falls back to the legacy name from XFetchName.
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (type == utf8 && format == 8)
            title.assign(reinterpret_cast<char *>(data), count);
        XFree(data);
        if (!title.empty())
            return title;
    }
    char *name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// A window a user can see or restore: mapped, or managed by a window manager
// (which keeps WM_STATE on it, also while it is minimised). This passes over
// the toolkit's hidden leader window, which carries the program's name too.
bool isUserWindow(Display *display, Window window, Atom wmState)
{
    XWindowAttributes attributes;
    // A viewable window counts at once. Otherwise a WM_STATE property of its own type marks a
    // managed window, which includes a minimised one.
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool managed = XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type,
                                            &format, &count, &after, &data) == Success &&
                         type == wmState;
    if (data)
        XFree(data);
    return managed;
}

// Depth first, so that a window manager's frames are looked through.
Window findByTitle(Display *display, Window parent, const std::string &title, Atom netWmName,
                   Atom utf8, int depth)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    // The children are copied before XFree, so the list stays valid through the recursive calls
    // below.
    std::vector<Window> list(children, children + count);
    if (children)
        XFree(children);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    // Every child at this level is tried before any is descended into, so a match nearer the root
    // wins over a deeper one.
    for (Window child : list)
        if (windowTitle(display, child, netWmName, utf8) == title &&
            isUserWindow(display, child, wmState))
            return child;
    // The root call has depth 0 and checks level 1; recursion stops after depth 3, so levels 1 to
    // 4 below the root are searched.
    if (depth < 3)
        for (Window child : list)
            if (Window found = findByTitle(display, child, title, netWmName, utf8, depth + 1))
                return found;
    return 0;
}

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0; // a window may vanish while the tree is walked
}

} // namespace

SingleInstanceLock::SingleInstanceLock(const std::string &name) : m_first(true)
{
    const std::string path = lockFolder() + "/" + name + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Example: a folder that is missing gives ENOENT, and m_first stays true.
        m_first = errno != EACCES && errno != EPERM;
        return;
    }
    // Only EWOULDBLOCK clears m_first; any other flock error leaves this process treated as the
    // first.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        m_first = false;
    // The descriptor stays open: the lock lasts until the process ends.
}

bool RaiseWindowByTitle(const std::string &title)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // The handler is set before the walk and restored before closing. A window destroyed mid-walk
    // then makes single Xlib calls fail instead of reaching Xlib's default handler.
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Window root = DefaultRootWindow(display);
    const Window window = findByTitle(display, root, title, netWmName, utf8, 0);
    if (window) {
        // Mapping and raising brings back a minimised window before activation is asked for.
        XMapRaised(display, window);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // as a pager would: a direct user request
        event.xclient.data.l[1] = CurrentTime;
        // The message goes to the root with the substructure masks so the window manager receives
        // it. XSync flushes it before the display is closed.
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(display, False);
    }
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return window != 0;
}
