// Measures of time alignment: where clicks come out, how far they spread, how much input a
// stretcher holds back while it streams, and the delay between two signals.
#pragma once

#include <vector>

#include "Audio.h"

namespace Measure {

struct ClickStats {
    double offsetMs = 0; // median output position minus input position x ratio
    double jitterMs = 0; // standard deviation of that offset over the clicks
    double smearMs = 0;  // median span holding the middle 80 % of a click's energy
    int found = 0;       // clicks measured
};
// clicks: input frames of single-sample clicks; ratio: the time factor the output was
// stretched by. The common offset is searched within +-maxOffsetSeconds (kept below half the
// output spacing of the clicks, or clicks would be matched to their neighbours).
ClickStats clickAlignment(const Audio &out, const std::vector<double> &clicks, double ratio,
                          double maxOffsetSeconds);

// Where a streaming stretcher stood after one block.
struct BlockMark {
    long long in = 0;    // input frames of the signal fed so far
    long long out = 0;   // output frames kept so far
    double reported = 0; // the latency it reported then, in input frames
};
// Input frames held back: the mean over the marks with fromIn <= in < toIn of what went in
// minus the input time of the newest output, in - (out - offsetFrames) / ratio, where
// offsetFrames is how late the output runs against the ideal time line (clickAlignment's
// offset). Marks at the input's end (in == toIn) are left out: silence fed after it drains
// the stretcher. NaN without marks in range.
double heldBackFrames(const std::vector<BlockMark> &marks, double offsetFrames, double ratio,
                      long long fromIn, long long toIn);
// Mean reported latency over the same marks.
double reportedFrames(const std::vector<BlockMark> &marks, long long fromIn, long long toIn);

// The lag (frames, signal later than reference: positive) that best lines up the level
// envelopes of the two, within +-maxLagFrames, to half a millisecond.
long bestLag(const Audio &signal, const Audio &reference, long maxLagFrames);

} // namespace Measure
