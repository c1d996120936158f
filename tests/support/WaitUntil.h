// Waiting in a test for what another thread or process does: a condition is
// polled until it holds or a time limit passes, so a broken component fails
// the test instead of hanging it.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Asks `condition` every `interval` until it holds or `limit` has passed, and
// answers whether it held. It is asked once more after the limit, so a
// condition met during the last pause still counts.
inline bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit,
                      std::chrono::milliseconds interval = std::chrono::milliseconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}
