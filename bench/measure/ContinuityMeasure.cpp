/*
 * Finds two kinds of break in a tone: the longest run of exact zeros strictly inside the sound,
 * and the largest deviation among phase steps of Hann-windowed correlations at the tone's
 * frequency. The local wrap and median helpers serve only largestPhaseJump.
 */
#include "ContinuityMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace Measure {

size_t longestZeroRun(const float *x, size_t n)
{
    // Leading and trailing zeros are trimmed first, so silence before or after the sound never
    // counts. An all-zero signal leaves first and last both at n and returns 0.
    size_t first = 0;
    while (first < n && x[first] == 0.0f)
        ++first;
    size_t last = n;
    while (last > first && x[last - 1] == 0.0f)
        --last;
    size_t longest = 0;
    size_t run = 0;
    for (size_t i = first; i < last; ++i) {
        run = x[i] == 0.0f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

namespace {

double wrap(double radians)
{
    return std::remainder(radians, 2.0 * M_PI);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

} // namespace

double largestPhaseJump(const float *x, size_t n, int rate, double hz)
{
    // At 48000 Hz the window is 480 frames and the hop 240, so the window three hops later starts
    // 720 frames on, past the first window's end at 480.
    const size_t window = static_cast<size_t>(rate / 100);
    const size_t hop = window / 2;
    const size_t lag = 3; // windows: start k, then k + 3 hops, past the first's end
    if (rate <= 0 || window < 8 || n < window)
        return 0.0;
    const double w = 2.0 * M_PI * hz / rate;
    // Against the absolute sample index, so that a steady tone reads one phase everywhere.
    std::vector<std::complex<double>> z;
    for (size_t s = 0; s + window <= n; s += hop) {
        std::complex<double> sum;
        for (size_t i = 0; i < window; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / window);
            sum += hann * x[s + i] * std::polar(1.0, -w * static_cast<double>(s + i));
        }
        z.push_back(sum);
    }
    std::vector<double> levels;
    for (const auto &v : z)
        levels.push_back(std::abs(v));
    // Windows below 0.8 of the median magnitude are skipped, so fades and gaps give no noisy
    // phases. An all-silent input gives a floor of 0, and no step counts.
    const double floor = 0.8 * median(levels);
    std::vector<double> steps;
    for (size_t k = 0; k + lag < z.size(); ++k)
        if (floor > 0.0 && levels[k] >= floor && levels[k + lag] >= floor)
            steps.push_back(wrap(std::arg(z[k + lag]) - std::arg(z[k])));
    if (steps.size() < 2)
        return 0.0;
    const double typical = median(steps);
    double largest = 0.0;
    for (double s : steps)
        largest = std::max(largest, std::fabs(wrap(s - typical)));
    return largest;
}

} // namespace Measure
