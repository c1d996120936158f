// Peak phase tracking.
// 1. Bin frequencies: the phase advance over Ha less the advance of the bin's centre,
//    wrapped, turned into a deviation in bins and added to the bin.
// 2. Matching: a local search in the previous peak list around the same position, up first,
//    then down, until the distance grows again.
// 3. Refinement: the advance from the matched bin's previous phase to the peak's phase, so a
//    partial that moved between bins keeps a continuous frequency.
// 4. Advance: the matched bin's output phase plus 2 pi f Hs / rate, wrapped.
#include "dsp/PeakTracking.h"

#include <cstdlib>

#include "dsp/SpectralAnalysis.h"

namespace {

constexpr double kTwoPi = 2.0 * 3.141592653589793;

// Frequency in Hz of a phase advance `advance` over ha samples at bin `base`.
float frequencyFrom(double advance, int base, int ha, int n, float rate)
{
    const double d = WrapPhase(advance - base * (ha * kTwoPi * (1.0 / n)));
    return static_cast<float>((d * (static_cast<double>(n) / ha) * (1.0 / kTwoPi) + base) *
                              (static_cast<double>(rate) * (1.0 / n)));
}

} // namespace

void BinFrequencies(float *peakFreq, const float *anaPhase, int n, int ha, const float *prevPhase,
                    float rate)
{
    for (int b = 0; b <= n / 2; ++b)
        peakFreq[b] =
            frequencyFrom(static_cast<double>(anaPhase[b]) - prevPhase[b], b, ha, n, rate);
}

void MatchPeaks(int count, const int *peakList, int prevPeakCount, const int *prevPeaks,
                int *matchedPeaks, int n)
{
    for (int j = 0; j <= count; ++j) {
        const int p = peakList[j];
        int best = p;
        if (prevPeakCount > 0 && prevPeaks[prevPeakCount - 1] < p)
            best = prevPeaks[prevPeakCount - 1];
        int bestDist = n / 2;
        bool up = true;
        bool turned = false;
        for (int i = j; i < prevPeakCount;) {
            const int d = std::abs(prevPeaks[i] - p);
            if (d > bestDist) {
                if (turned)
                    break;
                up = false;
            }
            if (d < bestDist) {
                best = prevPeaks[i];
                bestDist = d;
            }
            if (up) {
                if (i >= prevPeakCount - 1) {
                    up = false;
                    --i;
                } else {
                    ++i;
                }
            } else {
                turned = true;
                if (i == 0)
                    break;
                --i;
            }
            if (i < 0)
                break;
        }
        matchedPeaks[j] = best;
    }
}

void RefinePeakFrequencies(int count, const int *peakList, const int *matchedPeaks, float *peakFreq,
                           const float *anaPhase, int ha, int n, const float *prevPhase, float rate)
{
    for (int j = 0; j <= count; ++j) {
        const int p = peakList[j];
        const int m = matchedPeaks[j];
        peakFreq[p] =
            frequencyFrom(static_cast<double>(anaPhase[p]) - prevPhase[m], m, ha, n, rate);
    }
}

void AdvancePeakPhases(const float *peakFreq, const int *peakList, int count,
                       const int *matchedPeaks, int n, int hs, float *synthPhase, float rate)
{
    const double r = rate;
    for (int j = 0; j <= count; ++j) {
        const int p = peakList[j];
        double a = (peakFreq[p] - p * (r / n)) * (n / r) * kTwoPi * (static_cast<double>(hs) / n) +
                   p * (hs * kTwoPi * (1.0 / n));
        a = WrapPhase(a);
        synthPhase[p] = static_cast<float>(synthPhase[matchedPeaks[j]] + a);
    }
}
