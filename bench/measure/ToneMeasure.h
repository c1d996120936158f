// Measures of steady tones: frequency of a partial, the fit of a sine, level ripple and the
// phase between two channels. Callers pass the steady part of a signal (one channel), not
// its onset or tail.
#pragma once

#include <cstddef>
#include <vector>

namespace Measure {

// 1200 log2(measured / expected).
double cents(double measuredHz, double expectedHz);

// The frequency of the strongest partial within searchCents of expectedHz: the peak of the
// Blackman-Harris windowed spectrum, refined on the continuous transform to far below a
// bin. NaN when the segment is too short (under 2048 frames).
double peakFrequency(const float *x, size_t n, int rate, double expectedHz,
                     double searchCents = 60.0);

struct SineFit {
    double amplitude = 0;
    double snrDb = 0; // fitted sine against everything else
};
// Least-squares fit of a sine at hz (plus a constant) to the segment.
SineFit fitSine(const float *x, size_t n, int rate, double hz);

// Max over min of the RMS level in windows of a whole number of periods of hz (at least
// 10 ms, half-overlapping), in dB. 0 for a steady tone.
double rippleDb(const float *x, size_t n, int rate, double hz);

// Phase of the right channel's partial at hz relative to the left's, in degrees
// (-180 .. 180]; a right channel delayed by d seconds gives -360 hz d, wrapped.
double interChannelPhaseDeg(const float *left, const float *right, size_t n, int rate, double hz);

// Wraps degrees into (-180, 180].
double wrapDegrees(double deg);

} // namespace Measure
