// The display server going away while the program runs: the server ended (a
// logout, Xwayland going), or the link to it dropped (an ssh -X session). The
// toolkit's own answer ends the process at once, saving nothing.
#pragma once

#include <functional>

// From now on, when any connection of this process to the display server
// breaks (the toolkit's, or the video output's on the engine's threads),
// `save` runs once and the process then ends with status 1; nothing else of
// the program's quit runs. `save` must not use the display.
//
// It runs on the GUI thread: at once when that thread meets the broken
// connection, else from its main loop, which is woken. A thread that meets it
// first waits up to three seconds for the GUI thread to take the save, and
// runs it itself when it was not taken: the GUI thread is then held up,
// usually waiting for that very thread (the video output's lock). A save that
// hangs (a dead network folder) is given five seconds, then the process ends
// all the same. Every other thread that meets the broken connection stays
// where it is until the process ends. Call once, from the GUI thread, with
// the toolkit running (the toolkit sets its own answer as it starts).
void WatchDisplayLoss(std::function<void()> save);
