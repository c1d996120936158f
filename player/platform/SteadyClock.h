// A millisecond clock that never jumps: for activity times and retry gaps.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start; wraps after about 49 days, so compare
// two readings by their unsigned difference.
uint32_t SteadyMilliseconds();
