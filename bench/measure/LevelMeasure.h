// Measures of level over time: where a sound starts and ends, and how fast onsets rise.
// Positions are frames of the audio given.
#pragma once

#include <vector>

#include "Audio.h"

namespace Measure {

// RMS over all channels in windows of windowSeconds every hopSeconds; value k belongs to
// the window starting at frame k x hop.
struct Envelope {
    std::vector<double> rms;
    double hopFrames = 1;
    double windowFrames = 1;
};
Envelope envelope(const Audio &a, double windowSeconds, double hopSeconds);

// From the first to the last frame whose 5 ms level comes within thresholdDb of the loudest:
// the span a sound lasts. NaN ends for silence.
struct Span {
    double first = 0;
    double last = 0;
    double length() const
    {
        return last - first;
    }
};
Span soundingSpan(const Audio &a, double thresholdDb = -20.0);

// Median 10 % to 90 % rise time, in ms, of bursts expected to start near `onsets` (frames)
// and to last burstFrames; their plateau is the median level of their middle. Bursts not
// found are left out; NaN when none is.
double onsetRiseMs(const Audio &a, const std::vector<double> &onsets, double burstFrames);

} // namespace Measure
