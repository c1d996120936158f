#include "platform/WorkerThreads.h"

#include <glib.h>

void KeepWorkerThreadsUntilExit()
{
    // 0: an unused worker waits for its next job without a time limit.
    g_thread_pool_set_max_idle_time(0);
}
