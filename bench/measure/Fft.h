// A plain radix-2 complex FFT for the measuring functions. Kept apart from the FFT of the
// code under test on purpose: the yardstick must not share the thing it measures.
#pragma once

#include <complex>
#include <vector>

class Fft {
public:
    // size: a power of two.
    explicit Fft(int size);

    int size() const
    {
        return n;
    }
    // In place, forward (e^-j).
    void forward(std::vector<std::complex<double>> &x) const;

    static int nextPowerOfTwo(int atLeast);

private:
    int n;
    std::vector<std::complex<double>> twiddles;
    std::vector<int> reversed;
};
