// The toolkit's shared worker threads (GLib's thread pool, which GTK and GIO
// run their background jobs on).
#pragma once

// By default an idle worker ends itself 15 s after its last job, at a moment
// nobody chose, also while the process exits. From this call on idle workers
// stay, blocked, until the process ends, like the toolkit's other threads.
// Call before the toolkit starts.
void KeepWorkerThreadsUntilExit();
