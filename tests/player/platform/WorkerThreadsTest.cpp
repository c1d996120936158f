// The toolkit's shared worker threads: once idle they stay, where GLib would
// end them on their own 15 s after their last job.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include <dirent.h>
#include <glib.h>

#include "../../support/WaitUntil.h"
#include "platform/WorkerThreads.h"

namespace {

// Threads of this process that GLib's pool runs jobs on ("pool" or
// "pool-<program>"; its "pool-spawner" only starts them).
int poolWorkers()
{
    int count = 0;
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    while (const dirent *task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        if ((name == "pool" || name.rfind("pool-", 0) == 0) && name != "pool-spawner")
            ++count;
    }
    closedir(tasks);
    return count;
}

TEST(WorkerThreads, AnIdleWorkerOutlastsGlibsIdleLimit)
{
    KeepWorkerThreadsUntilExit();
    // A job on a shared pool; freeing the pool waits for the job and hands its
    // worker to the idle ones.
    GThreadPool *pool = g_thread_pool_new([](gpointer, gpointer) {}, nullptr, 1, FALSE, nullptr);
    ASSERT_NE(pool, nullptr);
    ASSERT_TRUE(g_thread_pool_push(pool, GINT_TO_POINTER(1), nullptr));
    g_thread_pool_free(pool, FALSE, TRUE);
    ASSERT_GE(poolWorkers(), 1);

    // Watched past GLib's limit: no worker ends.
    const bool ended = waitUntil([] { return poolWorkers() == 0; }, std::chrono::seconds(18),
                                 std::chrono::milliseconds(100));
    EXPECT_FALSE(ended) << "an idle worker ended on its own";
}

} // namespace
