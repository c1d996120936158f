// Measures of a tone's continuity through a player: runs of silence inside the sound and
// jumps of the tone's phase, where an output dropped or inserted audio.
#pragma once

#include <cstddef>

namespace Measure {

// Frames of the longest run of exact zeros between the first and the last sample that is
// not zero; 0 for a signal without such a run (or without sound).
size_t longestZeroRun(const float *x, size_t n);

// The largest jump of the phase of a tone at hz, in radians (0 .. pi): the phase is read in
// Hann windows of 10 ms every 5 ms, each against the phase three windows later (no overlap,
// so every discontinuity falls wholly between two of them), less the median step, which a
// slightly different frequency gives. Only windows where the tone sounds at 0.8 of its median
// level or more count. 0 when fewer than two pairs count.
double largestPhaseJump(const float *x, size_t n, int rate, double hz);

} // namespace Measure
