// Analysis and synthesis windows of the phase vocoders, with their gain values.
//
// The Apply* functions keep their tables in a cache per thread (the engines run on the
// audio thread that delivers their blocks), rebuilt only when the size changes; the first
// use on a thread allocates the cache. All sizes are at most 4096.
#pragma once

// table[i] = 1 - ((2i - (N-1)) / (N-1))^2, i < N; answers (1 + sum of table) / N.
double WelchWindow(float *table, int n);

// Periodic Hann: table[i] = 0.5 - 0.5 cos(2 pi i / N), i < N; answers (1 + sum) / N.
double HannWindow(float *table, int n);

// Multiplies buf by the Welch window of size n held in the slot of the band whose size
// is n, band 0 having size n0 (n = n0 / 2^k, k = 0 .. 3); answers that window's mean.
double ApplyBandWindow(float *buf, int n, int n0);

// The table ApplyBandWindow multiplies by (n floats, valid until the next call for the
// same band slot on this thread), and its mean in *gain.
const float *BandWindow(int n, int n0, double *gain);

// Multiplies buf by the Welch window of size n; answers its mean.
double ApplyWelchWindow(float *buf, int n);

// Multiplies buf by the Hann window of size n; answers sqrt(2/3) whatever the mean.
double ApplyHannWindow(float *buf, int n);
