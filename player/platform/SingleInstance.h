// One player per user: a lock taken before the toolkit starts, and the way a
// second start hands over to the first one by raising its main window.
#pragma once

#include <string>

class SingleInstanceLock {
public:
    // Takes the per-user lock of the given name, held until the process ends
    // (never released explicitly). The lock file lives in $XDG_RUNTIME_DIR,
    // else in $HOME/.cache.
    explicit SingleInstanceLock(const std::string &name);
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // False when another process holds the lock, or when the lock file exists
    // but may not be opened (someone else's copy runs). A lock that cannot be
    // made for another reason leaves this true.
    bool isFirstInstance() const
    {
        return m_first;
    }

private:
    bool m_first;
};

// Finds a top-level window titled exactly `title` on the X server named by
// $DISPLAY, restores it and asks the window manager to activate it
// (_NET_ACTIVE_WINDOW). Answers whether such a window was found.
bool RaiseWindowByTitle(const std::string &title);
