#include "platform/DisplayLoss.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <glib-unix.h>

namespace {

// How long a thread other than the GUI thread waits for it to take the save.
constexpr auto kHandOver = std::chrono::seconds(3);
// How long the save may take.
constexpr auto kSaveLimit = std::chrono::seconds(5);

std::function<void()> s_save;
std::thread::id s_guiThread;
int s_wakeUp[2] = {-1, -1}; // a thread that met the loss -> the main loop
std::atomic<bool> s_woken{false};
std::mutex s_lock;
std::condition_variable s_takenChanged;
bool s_taken = false; // under s_lock: a thread runs the save

// Xlib keeps the broken connection locked for the thread in the handler, and
// ends the process when the handler returns: the threads that do not save
// wait here for the end.
[[noreturn]] void stay()
{
    for (;;)
        pause();
}

// Runs the save unless another thread took it, then ends the process.
[[noreturn]] void saveOnce()
{
    bool taken = false;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        taken = s_taken;
        s_taken = true;
    }
    if (taken)
        stay();
    s_takenChanged.notify_all();
    try {
        std::thread([] {
            std::this_thread::sleep_for(kSaveLimit);
            _exit(1); // the save hangs; nothing else is flushed that could hang too
        }).detach();
    } catch (const std::system_error &) {
        // the save runs without a limit
    }
    if (s_save)
        s_save();
    std::fflush(nullptr);
    _exit(1); // the engine's threads still run: no clean-up
}

gboolean onWakeUp(gint, GIOCondition, gpointer)
{
    saveOnce();
}

int onConnectionBroken(Display *)
{
    if (std::this_thread::get_id() == s_guiThread)
        saveOnce();
    if (!s_woken.exchange(true)) {
        const unsigned char byte = 1;
        [[maybe_unused]] const ssize_t written = write(s_wakeUp[1], &byte, 1);
    }
    {
        std::unique_lock<std::mutex> guard(s_lock);
        s_takenChanged.wait_for(guard, kHandOver, [] { return s_taken; });
    }
    saveOnce(); // stays when the GUI thread took it
}

} // namespace

void WatchDisplayLoss(std::function<void()> save)
{
    s_save = std::move(save);
    s_guiThread = std::this_thread::get_id();
    if (pipe2(s_wakeUp, O_CLOEXEC | O_NONBLOCK) == 0)
        g_unix_fd_add(s_wakeUp[0], G_IO_IN, onWakeUp, nullptr);
    XSetIOErrorHandler(onConnectionBroken);
}
