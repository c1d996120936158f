// The signals that ask the program to end: SIGTERM (a logout, a shutdown),
// SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal went away).
#pragma once

#include <functional>

// Called on the GUI thread, from the toolkit's main loop (also while a modal
// dialog or a popup menu runs its own loop), with the signal's number.
// `nestedLoop` is true when that loop was started from inside an event's
// handler, which waits below for it to end: windows must not go from under it.
using TermSignalHandler = std::function<void(int signal, bool nestedLoop)>;

// From now on the first of the three signals only notes itself and `handler`
// then runs on the main loop, once: it saves what must be kept, and may start
// a quit that goes on after it returns. A further signal that comes before
// the handler has returned (a session's end sends TERM and HUP together)
// lets it finish: the process ends by that signal as the handler returns, or
// five seconds after that signal if it has not returned by then (a save that
// hangs on a dead network folder, a GUI thread that never gets to the
// handler). A further signal after the handler returned ends the process at
// once, whatever the GUI thread is doing (a quit that hangs in the engine's
// stop). A signal the program was started with ignored (nohup, Ctrl+C for a
// background job) stays ignored. Starts one thread, which waits for a further
// signal. Call once, from the GUI thread, with the toolkit running.
void WatchTermSignals(TermSignalHandler handler);
