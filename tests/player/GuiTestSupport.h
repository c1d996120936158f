// The toolkit for the tests that put the player's windows on an X display:
// started once for a test program's run, and pumped from the test's own thread.
#pragma once

#include <functional>

// Starts the toolkit before the program's first test and ends it after the
// last, as a test environment. programName is the toolkit's argv[0]. Call once,
// at namespace scope, before the tests run; the answer is always true.
bool AddToolkitEnvironment(const char *programName);

// Runs the toolkit's events, timers, pending calls and idle passes until the
// condition holds or ms milliseconds are up; answers the condition at the end.
bool pumpUntil(const std::function<bool()> &condition, int ms);

// Runs the toolkit for ms milliseconds.
void pumpFor(int ms);
