#include "platform/TermSignals.h"

#include <csignal>
#include <utility>

#include <glib-unix.h>

namespace {

TermSignalHandler s_handler;

gboolean onSignal(gpointer number)
{
    if (s_handler)
        s_handler(GPOINTER_TO_INT(number));
    return G_SOURCE_CONTINUE;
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
    // GLib's handler only writes to a pipe its main context watches.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (!startedIgnored(signal))
            g_unix_signal_add(signal, onSignal, GINT_TO_POINTER(signal));
    }
}
