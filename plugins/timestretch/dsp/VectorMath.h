// Four-wide numeric helpers of the engines and the window routines.
#pragma once

#include <cstdint>

// out[i] = the angle of (x[i], y[i]) in -pi .. pi, for i = 0 .. 3: a polynomial arctangent
// (error below 1.7e-4 rad) from a refined reciprocal estimate. Exact cases: y = 0 gives pi
// for x < 0 and 0 otherwise; x = 0 gives +-pi/2 by the sign of y, and 0 when y = 0 too.
// out may not alias y or x.
void Atan2x4(const float *y, const float *x, float *out);

// Magnitude and phase of count bins of an interleaved spectrum (bin k at spectrum[2k],
// spectrum[2k + 1]). The magnitude is sqrt(re^2 + im^2) in single precision; the phase
// follows atan2 (signed zeros included) to within 3e-7 rad, a few units in the last place.
void PolarFromRect(const float *spectrum, int count, float *magnitude, float *phase);

// The inverse: spectrum[2k] = magnitude[k] cos(phase[k]), spectrum[2k + 1] = magnitude[k]
// sin(phase[k]) for k < count, to within a few units in the last place of the magnitude for
// phases up to a few thousand radians.
void RectFromPolar(const float *magnitude, const float *phase, int count, float *spectrum);

// values[i] *= factors[i] for i < count; nothing when count <= 0.
void MultiplyInPlace(const float *factors, int count, float *values);

// out[i] = values[i] x factor, and acc[i] += values[i] x factor, for i < count: the same
// single-precision products and sums as the plain loops, four at a time. out and acc may
// be values itself or not overlap it at all.
void MultiplyBy(const float *values, float factor, int count, float *out);
void MultiplyAdd(const float *values, float factor, int count, float *acc);

// out[i] = values[i] x factors[i] for i < count (out not overlapping either input).
void MultiplyInto(const float *values, const float *factors, int count, float *out);

// acc[i] += ((values[i] x first) x factors[i]) x last for i < count, rounded step by step
// as written: scaling, windowing and weighting an inverse transform into an overlap-add in
// one pass, with the floats of three.
void MultiplyAddScaled(const float *values, float first, const float *factors, float last,
                       int count, float *acc);

// Interleaves `frames` frames of 1 or 2 channels (in[c][i]) into signed 16-bit samples at out
// (any alignment, native byte order), each converted as FloatToS16 does.
void InterleaveToS16(const float *const *in, int channels, int frames, uint8_t *out);
