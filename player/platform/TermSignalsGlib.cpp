#include "platform/TermSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <glib-unix.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

TermSignalHandler s_handler;
// The signals given to noteSignal, by index in kSignals: a signal the program
// was started with ignored stays so.
volatile sig_atomic_t s_watched[3] = {0, 0, 0};
int s_wakeUp[2] = {-1, -1}; // written by the signal, read by the main loop
std::atomic_flag s_noted = ATOMIC_FLAG_INIT;

// Runs on whichever thread took the signal: only async-signal-safe calls.
void noteSignal(int number)
{
    const int savedErrno = errno;
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int i = 0; i < 3; ++i)
        if (s_watched[i])
            sigaction(kSignals[i], &defaults, nullptr);
    if (s_noted.test_and_set()) {
        // Another thread took a second signal before the defaults were back.
        kill(getpid(), number);
    } else {
        const unsigned char byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const ssize_t written = write(s_wakeUp[1], &byte, 1); // an empty pipe
    }
    errno = savedErrno;
}

gboolean onWakeUp(gint fd, GIOCondition, gpointer)
{
    unsigned char number = 0;
    if (read(fd, &number, 1) == 1 && s_handler) {
        // 1 in the main loop itself; deeper when a handler runs a loop of its own.
        s_handler(number, g_main_depth() > 1);
    }
    return G_SOURCE_REMOVE; // the signals have their default action from now on
}

bool startedIgnored(int signal)
{
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

void WatchTermSignals(TermSignalHandler handler)
{
    s_handler = std::move(handler);
    if (pipe2(s_wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their default action
    g_unix_fd_add(s_wakeUp[0], G_IO_IN, onWakeUp, nullptr);
    struct sigaction action {};
    action.sa_handler = noteSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < 3; ++i) {
        if (startedIgnored(kSignals[i]))
            continue;
        s_watched[i] = 1; // before the handler can run
        sigaction(kSignals[i], &action, nullptr);
    }
}
