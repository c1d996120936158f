#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/PeakTracking.h"
#include "dsp/SpectralAnalysis.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kN = 4096;
constexpr int kHalf = kN / 2;
constexpr float kRate = 48000.0f;
constexpr double kBinHz = kRate / kN;

// Phases of two analysis frames ha samples apart of a steady tone at `bins` (in bins): every
// bin advances by the tone's 2 pi f ha / rate; the previous phases are arbitrary.
struct TwoFrames {
    std::vector<float> prev = std::vector<float>(kHalf + 1);
    std::vector<float> ana = std::vector<float>(kHalf + 1);
};

TwoFrames toneFrames(double bins, int ha)
{
    TwoFrames f;
    for (int b = 0; b <= kHalf; ++b) {
        const double start = WrapPhase(0.37 * b);
        f.prev[b] = static_cast<float>(start);
        f.ana[b] = static_cast<float>(WrapPhase(start + 2.0 * kPi * bins * ha / kN));
    }
    return f;
}

TEST(BinFrequencies, ToneAtTheBinAndHalfABinAbove)
{
    struct Case {
        double toneBins;
        int ha;
        double expectedBins; // at bin 100
    } cases[] = {
        {100.0, 1024, 100.0}, // the bin's centre: the advance wraps to 0
        {100.0, kN, 100.0},   {100.5, 1024, 100.5},
        {100.5, 2048, 100.5}, {100.5, kN, 99.5}, // an advance of exactly pi wraps to -pi
        {100.3, 512, 100.3},
    };
    for (const Case &c : cases) {
        TwoFrames f = toneFrames(c.toneBins, c.ha);
        if (c.ha == kN && c.toneBins == 100.5) // exactly half a turn beyond, without rounding
            f.prev[100] = 0.0f, f.ana[100] = static_cast<float>(kPi);
        std::vector<float> freq(kHalf + 1, -1.0f);
        BinFrequencies(freq.data(), f.ana.data(), kN, c.ha, f.prev.data(), kRate);
        EXPECT_NEAR(freq[100], c.expectedBins * kBinHz, 0.01) << c.toneBins << " " << c.ha;
        EXPECT_NE(freq[kHalf], -1.0f) << "bin N/2 is part of the range";
    }
}

TEST(MatchPeaks, PairsEachPeakWithTheNearestPreviousOne)
{
    struct Case {
        const char *what;
        std::vector<int> prev;    // previous peak list (its count entries)
        std::vector<int> current; // count + 1 entries, the last one the top of the band
        std::vector<int> matched;
    } cases[] = {
        {"partials that moved by a bin", {10, 40}, {11, 39}, {10, 40}},
        {"empty previous list", {}, {5, 17, 60, 2048}, {5, 17, 60, 2048}},
        {"beyond the previous list", {10, 20}, {11, 21, 50}, {10, 20, 20}},
        {"nearest, not the same position", {3, 30, 31, 90}, {29, 88, 2048}, {30, 90, 90}},
        {"equal distances keep the first found", {8, 12}, {10, 2048}, {8, 12}},
    };
    for (const Case &c : cases) {
        const int count = static_cast<int>(c.current.size()) - 1;
        std::vector<int> matched(c.current.size() + 1, -7);
        MatchPeaks(count, c.current.data(), static_cast<int>(c.prev.size()), c.prev.data(),
                   matched.data(), kN);
        matched.pop_back();
        EXPECT_EQ(matched, c.matched) << c.what;
    }
}

// A partial that moved from bin 10 to bin 11 between hops keeps its frequency: the advance
// is taken from the previous phase at bin 10. Bins that are not peaks keep theirs.
TEST(RefinePeakFrequencies, FollowsAPartialAcrossBins)
{
    const int ha = 1024;
    const double toneBins = 10.7;
    TwoFrames f = toneFrames(toneBins, ha);
    f.ana[11] = static_cast<float>(WrapPhase(f.prev[10] + 2.0 * kPi * toneBins * ha / kN));
    std::vector<float> freq(kHalf + 1, -1.0f);
    const int peaks[] = {11, 12};
    const int matched[] = {10, 12};
    RefinePeakFrequencies(1, peaks, matched, freq.data(), f.ana.data(), ha, kN, f.prev.data(),
                          kRate);
    EXPECT_NEAR(freq[11], toneBins * kBinHz, 0.01);
    EXPECT_NEAR(freq[12], toneBins * kBinHz, 0.01); // the top entry is walked too
    EXPECT_EQ(freq[10], -1.0f);
    EXPECT_EQ(freq[13], -1.0f);
}

// In place and in order: the peak at 6, matched to 5, starts from bin 5's new phase.
TEST(AdvancePeakPhases, LaterPositionsSeeEarlierWrites)
{
    const int hs = 1024; // a quarter turn per bin
    std::vector<float> freq(kHalf + 1);
    for (int b = 0; b <= kHalf; ++b)
        freq[b] = static_cast<float>(b * kBinHz);
    std::vector<float> synth(kHalf + 1, 0.25f);
    const int peaks[] = {5, 6};
    const int matched[] = {5, 5};
    AdvancePeakPhases(freq.data(), peaks, 1, matched, kN, hs, synth.data(), kRate);
    const double a5 = WrapPhase(5 * kPi / 2);
    const double a6 = WrapPhase(6 * kPi / 2);
    EXPECT_NEAR(synth[5], 0.25 + a5, 1e-5);
    EXPECT_NEAR(synth[6], 0.25 + a5 + a6, 1e-5);
    EXPECT_EQ(synth[4], 0.25f);
}

TEST(PeakTracking, ANegativeCountTouchesNothing)
{
    std::vector<float> freq(kHalf + 1, -1.0f);
    std::vector<float> synth(kHalf + 1, -1.0f);
    std::vector<int> matched(4, -1);
    const TwoFrames f = toneFrames(10.0, 1024);
    const int peaks[] = {10, 20, 30, 2048};
    MatchPeaks(-1, peaks, 3, peaks, matched.data(), kN);
    RefinePeakFrequencies(-1, peaks, peaks, freq.data(), f.ana.data(), 1024, kN, f.prev.data(),
                          kRate);
    AdvancePeakPhases(freq.data(), peaks, -1, peaks, kN, 1024, synth.data(), kRate);
    BinFrequencies(freq.data(), f.ana.data(), -2, 1024, f.prev.data(), kRate);
    EXPECT_EQ(matched, std::vector<int>(4, -1));
    EXPECT_EQ(freq, std::vector<float>(kHalf + 1, -1.0f));
    EXPECT_EQ(synth, std::vector<float>(kHalf + 1, -1.0f));
}

} // namespace
