/*
 * The constructor precomputes the twiddle factors e^(-2 pi j k / n) for k below n/2 and a
 * bit-reversal permutation. forward reorders the input with that permutation, then runs in-place
 * butterfly stages of doubling length using the twiddles. The vector passed in must hold at least
 * n elements.
 */
#include "Fft.h"

#include <cmath>
#include <utility>

Fft::Fft(int size) : n(size), twiddles(size / 2), reversed(size)
{
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < n / 2; ++k)
        twiddles[k] = std::polar(1.0, -2.0 * pi * k / n);
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    for (int i = 0; i < n; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if (i & (1 << b))
                r |= 1 << (bits - 1 - b);
        reversed[i] = r;
    }
}

void Fft::forward(std::vector<std::complex<double>> &x) const
{
    for (int i = 0; i < n; ++i)
        if (i < reversed[i])
            std::swap(x[i], x[reversed[i]]);
    for (int len = 2; len <= n; len <<= 1) {
        const int step = n / len;
        for (int start = 0; start < n; start += len) {
            for (int k = 0; k < len / 2; ++k) {
                // twiddles[k * step] equals e^(-2 pi j k / len), because step = n / len.
                const std::complex<double> t = twiddles[k * step] * x[start + k + len / 2];
                x[start + k + len / 2] = x[start + k] - t;
                x[start + k] += t;
            }
        }
    }
}

int Fft::nextPowerOfTwo(int atLeast)
{
    int n = 1;
    while (n < atLeast)
        n <<= 1;
    return n;
}
