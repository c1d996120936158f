// The signals that ask the program to end: SIGTERM (a logout, a shutdown),
// SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal went away).
#pragma once

#include <functional>

// Called on the GUI thread, from the toolkit's main loop (also while a modal
// dialog runs its own loop), with the signal's number.
using TermSignalHandler = std::function<void(int signal)>;

// From now on the three signals only note themselves; `handler` then runs on
// the main loop. A signal the program was started with ignored (nohup, Ctrl+C
// for a background job) stays ignored. Call once, from the GUI thread, with
// the toolkit running.
void WatchTermSignals(TermSignalHandler handler);
