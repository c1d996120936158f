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
// then runs on the main loop; it runs once. From that signal on, the three
// have their default action again: a second one ends the process at once,
// whatever the GUI thread is doing. A signal the program was started with
// ignored (nohup, Ctrl+C for a background job) stays ignored. Call once, from
// the GUI thread, with the toolkit running.
void WatchTermSignals(TermSignalHandler handler);
