// The real program as a separate process on the test's X display, and what a
// test needs to find its windows and to act on them as a user does.
#pragma once

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include "../../support/WaitUntil.h"

extern char **environ;

// Lyrandel from the build folder, with the test's environment. The ending
// signals are set back to their defaults in the child: a test run from a
// background job would otherwise hand SIGINT on ignored. Its standard error
// goes to `errorFile` when one is named. A program still running at the end
// is killed.
class Program {
public:
    explicit Program(const std::vector<std::string> &args, const std::string &errorFile = "")
    {
        std::vector<char *> argv;
        static std::string exe = std::string(LYR_BUILD_DIR) + "/Lyrandel";
        argv.push_back(const_cast<char *>(exe.c_str()));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&defaults, signal);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        if (!errorFile.empty())
            posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errorFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid, exe.c_str(), &files, &attributes, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
    }
    ~Program()
    {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Waits for the process to end; answers whether it did in time.
    bool waitExit(int ms)
    {
        const bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                                     std::chrono::milliseconds(ms));
        exited = exited || ended;
        return ended;
    }
    pid_t pid = -1;
    int status = 0;
    bool exited = false;
};

// The first mapped top-level window titled `title`, or 0.
inline Window mappedWindowTitled(Display *d, const char *title)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char *name = nullptr;
        XWindowAttributes a;
        if (XFetchName(d, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0 && XGetWindowAttributes(d, children[i], &a) &&
                a.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// How many mapped windows the window manager may not touch: popup menus,
// and the toolkit's own hidden helpers.
inline int mappedPopups(Display *d)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int popups = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
            a.override_redirect)
            ++popups;
    }
    if (children)
        XFree(children);
    return popups;
}

// Asks a window to close, as a window manager does for its close button.
inline void askToClose(Display *d, Window window)
{
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &close);
    XSync(d, False);
}
