#include "platform/TermSignals.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <glib-unix.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How long a further signal waits for the first one's handler.
constexpr auto kHandlerGrace = std::chrono::seconds(5);

TermSignalHandler s_handler;
// The signals given to noteSignal, by index in kSignals: a signal the program
// was started with ignored stays so.
volatile sig_atomic_t s_watched[3] = {0, 0, 0};
int s_wakeUp[2] = {-1, -1}; // the first signal -> the main loop
int s_grace[2] = {-1, -1};  // a further signal -> the grace thread
// Read and written inside the signal handler: lock-free atomics only.
std::atomic<int> s_first{0};        // the first signal's number
std::atomic<int> s_further{0};      // the first further one's, before the handler returned
std::atomic<bool> s_handled{false}; // the handler has returned
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Gives the signals their default action back and sends `number` to the
// process, which ends as soon as a thread that does not block it takes it
// (inside noteSignal, this thread blocks it until the handler returns).
void sendWithDefaultAction(int number)
{
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int i = 0; i < 3; ++i)
        if (s_watched[i])
            sigaction(kSignals[i], &defaults, nullptr);
    kill(getpid(), number);
}

// Ends the process by `number`; not from the signal handler.
[[noreturn]] void endBySignal(int number)
{
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, number);
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    sendWithDefaultAction(number);
    for (;;)
        pause(); // the signal is on its way
}

// Runs on whichever thread took the signal: only async-signal-safe calls.
void noteSignal(int number)
{
    const int savedErrno = errno;
    int none = 0;
    if (s_first.compare_exchange_strong(none, number)) {
        const unsigned char byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const ssize_t written = write(s_wakeUp[1], &byte, 1); // an empty pipe
    } else {
        none = 0;
        s_further.compare_exchange_strong(none, number);
        // Paired with onWakeUp: one of the two sees the other's store.
        if (s_handled.load()) {
            sendWithDefaultAction(number);
        } else {
            const unsigned char byte = 1;
            [[maybe_unused]] const ssize_t written = write(s_grace[1], &byte, 1);
        }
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
    s_handled.store(true);
    if (const int further = s_further.load())
        endBySignal(further); // it came while the handler saved
    return G_SOURCE_REMOVE;
}

// Waits for a further signal that comes before the handler has returned, then
// gives the handler its grace: the process ends by that signal when it is over.
void graceThread()
{
    unsigned char byte = 0;
    while (read(s_grace[0], &byte, 1) != 1)
        if (errno != EINTR)
            return;
    std::this_thread::sleep_for(kHandlerGrace);
    endBySignal(s_further.load());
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
    if (pipe2(s_wakeUp, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(s_grace, O_CLOEXEC) != 0)
        return; // the signals keep their default action
    // Writes from the signal handler never block; the thread's reads do.
    fcntl(s_grace[1], F_SETFL, O_NONBLOCK);
    try {
        std::thread(graceThread).detach();
    } catch (const std::system_error &) {
        return; // without the thread a further signal could wait for good
    }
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
