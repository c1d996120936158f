// Four-wide numeric helpers of the engines and the window routines.
#pragma once

// out[i] = the angle of (x[i], y[i]) in -pi .. pi, for i = 0 .. 3: a polynomial arctangent
// (error below 1.7e-4 rad) from a refined reciprocal estimate. Exact cases: y = 0 gives pi
// for x < 0 and 0 otherwise; x = 0 gives +-pi/2 by the sign of y, and 0 when y = 0 too.
// out may not alias y or x.
void Atan2x4(const float *y, const float *x, float *out);

// values[i] *= factors[i] for i < count; nothing when count <= 0.
void MultiplyInPlace(const float *factors, int count, float *values);
