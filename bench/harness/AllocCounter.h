// Counts heap allocations (malloc and its relatives, and so operator new) made by any thread
// between start() and stop(). The hook replaces the C library's allocation entry points in
// every program that links the harness and forwards to the C library's own.
#pragma once

namespace AllocCounter {

void start();
// Allocations since start().
long stop();

} // namespace AllocCounter
