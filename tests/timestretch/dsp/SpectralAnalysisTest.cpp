/*
 * Checks the spectral helpers of a phase vocoder against hand-worked values and seeded random
 * data: phase wrapping, analysis windows and their cached per-band tables, band bin limits, peak
 * and region search, peak frequency from phase advance, phase locking, polar and rectangular
 * conversion, and small buffer helpers. The PeakPhases tests chain the calls in the order the
 * engines need: window, forward FFT, RectToPolar, FindPeaksInBand, PeakFrequencies, then
 * AdvancePhasesAtPeaks or LockPhases. Peak lists hold count entries and then a closing entry at
 * peaks[count], so every peak buffer is at least one longer than the count it can return.
 */
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/RealFft.h"
#include "dsp/SpectralAnalysis.h"
#include "dsp/Windows.h"

namespace {

// Double precision so WrapPhase results can be held to 1e-12.
constexpr double kPi = 3.141592653589793;

TEST(WrapPhase, KnownValues)
{
    // Each pair removes whole turns: 1.5 pi minus 2 pi gives -0.5 pi, and 7 pi + 0.25 minus four
    // turns (8 pi) gives -pi + 0.25; 0.5 and -3.0 already lie within pi and come back unchanged.
    struct Case {
        double in, out;
    } cases[] = {
        {1.5 * kPi, -0.5 * kPi},
        {2.5 * kPi, 0.5 * kPi},
        {-1.5 * kPi, 0.5 * kPi},
        {0.5, 0.5},
        {-3.0, -3.0},
        {7.0 * kPi + 0.25, -kPi + 0.25},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(WrapPhase(c.in), c.out, 1e-12) << c.in;
}

TEST(WrapPhase, StaysWithinPiAndRemovesWholeTurns)
{
    // Seeded so a failure repeats; plus or minus 200 spans about 32 turns each way.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> dist(-200.0, 200.0);
    for (int i = 0; i < 1000; ++i) {
        const double x = dist(gen);
        const double w = WrapPhase(x);
        ASSERT_LE(std::fabs(w), kPi + 1e-12);
        // x - w must be a whole multiple of 2 pi: WrapPhase may only remove full turns, never
        // shift the angle.
        const double turns = (x - w) / (2.0 * kPi);
        ASSERT_NEAR(turns, std::round(turns), 1e-9);
    }
}

TEST(Windows, WelchOfFour)
{
    // The four weights fit 1 - ((i - 1.5) / 1.5)^2: bin 1 gets 1 - (0.5 / 1.5)^2 = 8/9 and both
    // ends get 0.
    float t[4];
    const double mean = WelchWindow(t, 4);
    EXPECT_FLOAT_EQ(t[0], 0.0f);
    EXPECT_FLOAT_EQ(t[1], 8.0f / 9.0f);
    EXPECT_FLOAT_EQ(t[2], 8.0f / 9.0f);
    EXPECT_FLOAT_EQ(t[3], 0.0f);
    // The returned value is (1 + sum of weights) / N rather than the plain mean: (1 + 16/9) / 4
    // here.
    EXPECT_NEAR(mean, (1.0 + 16.0 / 9.0) / 4.0, 1e-7);
}

TEST(Windows, HannIsPeriodicAndItsGainIsFixed)
{
    // The periodic Hann points fit 0.5 - 0.5 cos(2 pi i / 1024): 0 at 0, 1 at 512, 0.5 at 256; its
    // weights sum to 512, so the same (1 + sum) / N rule gives 513 / 1024.
    std::vector<float> t(1024);
    const double mean = HannWindow(t.data(), 1024);
    EXPECT_FLOAT_EQ(t[0], 0.0f);
    EXPECT_FLOAT_EQ(t[512], 1.0f);
    EXPECT_FLOAT_EQ(t[256], 0.5f);
    EXPECT_NEAR(mean, (1.0 + 512.0) / 1024.0, 1e-6);

    std::vector<float> buf(1024, 2.0f);
    // ApplyHannWindow scales the buffer in place and returns a gain that does not depend on the
    // data, so exact equality is used; the 2.0 input becomes 2.0 at the centre and 1.0 at the
    // quarter point.
    EXPECT_EQ(ApplyHannWindow(buf.data(), 1024), 0.8164965809277261);
    EXPECT_FLOAT_EQ(buf[512], 2.0f);
    EXPECT_FLOAT_EQ(buf[256], 1.0f);
}

TEST(Windows, BandWindowKeepsOneTablePerBandSize)
{
    // A freshly computed 2048-point Welch to compare with the cached band table.
    std::vector<float> table(2048);
    const double mean2048 = WelchWindow(table.data(), 2048);
    std::vector<float> a(4096, 1.0f);
    std::vector<float> b(2048, 1.0f);
    // Both calls share 4096 as the third argument; because the buffers start at 1.0 they end up
    // holding the band's window itself.
    const double g0 = ApplyBandWindow(a.data(), 4096, 4096);
    const double g1 = ApplyBandWindow(b.data(), 2048, 4096);
    // The 2048 band uses a plain Welch, so its gain and weights equal WelchWindow's.
    EXPECT_EQ(g1, mean2048);
    EXPECT_NE(g0, g1);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(b[i], table[i]);
    // Band 0 again: its slot was not overwritten by band 1.
    std::vector<float> c(4096, 1.0f);
    // Band 0 asked for again after band 1 gives the same gain and weights, so the two sizes keep
    // separate cached slots.
    EXPECT_EQ(ApplyBandWindow(c.data(), 4096, 4096), g0);
    EXPECT_EQ(c, a);
    std::vector<float> d(2048, 1.0f);
    EXPECT_EQ(ApplyWelchWindow(d.data(), 2048), mean2048);

    // The table itself, for the engines that window while they copy: the same floats and
    // mean for each band, a band of another size in between or not.
    double gain = 0.0;
    // BandWindow returns the cached table and reports its gain through the pointer, for callers
    // that multiply while copying instead of in place.
    const float *t1 = BandWindow(2048, 4096, &gain);
    EXPECT_EQ(gain, g1);
    EXPECT_EQ(std::vector<float>(t1, t1 + 2048), table);
    const float *t0 = BandWindow(4096, 4096, &gain);
    EXPECT_EQ(gain, g0);
    EXPECT_EQ(std::vector<float>(t0, t0 + 4096), a);
    // With 2048 as the third argument the 1024 band also gets a Welch, equal to a fresh
    // WelchWindow of 1024.
    const float *t2 = BandWindow(1024, 2048, &gain); // band 1 of a smaller split
    std::vector<float> small(1024);
    EXPECT_EQ(gain, WelchWindow(small.data(), 1024));
    EXPECT_EQ(std::vector<float>(t2, t2 + 1024), small);
}

TEST(BandBinLimits, TwoBandsAt44100)
{
    // At 44100 the edge between the two bands falls on bin 92 of the 4096-point band (10.77 Hz per
    // bin) and bin 46 of the 2048-point band (21.53 Hz per bin); the top band runs up to its
    // Nyquist bin, 2048 / 2 = 1024.
    const BinLimits b0 = BandBinLimits(2, 0, 44100.0f, 4096, 1.0f);
    const BinLimits b1 = BandBinLimits(2, 1, 44100.0f, 2048, 1.0f);
    EXPECT_EQ(b0.lo, 0);
    EXPECT_EQ(b0.hi, 92);
    EXPECT_EQ(b1.lo, 46);
    EXPECT_EQ(b1.hi, 1024);
    // The last argument divides the top limit: 1024 / 1.122 = 912.66, truncated to 912.
    EXPECT_EQ(BandBinLimits(2, 1, 44100.0f, 2048, 1.122f).hi, 912);
}

TEST(BandBinLimits, FourBandsShareTheirEdges)
{
    const int sizes[] = {4096, 2048, 1024, 512};
    // Edges in Hz for four bands at 48000; each limit is an edge divided by the band's bin width,
    // truncated. Band 1 (2048 points, 23.4375 Hz per bin) gets lo = trunc(700 / 23.4375) = 29 and
    // hi = trunc(2400 / 23.4375) = 102.
    const float edges[] = {700.0f, 2400.0f, 8000.0f};
    for (int b = 0; b < 4; ++b) {
        const BinLimits r = BandBinLimits(4, b, 48000.0f, sizes[b], 1.0f);
        const float binHz = 48000.0f / sizes[b];
        EXPECT_EQ(r.lo, b == 0 ? 0 : static_cast<int>(edges[b - 1] / binHz)) << b;
        EXPECT_EQ(r.hi, b == 3 ? sizes[b] / 2 : static_cast<int>(edges[b] / binHz)) << b;
    }
}

TEST(Peaks, FlatSpectrumHasOnlyTheBottomOfTheBand)
{
    // All bins are equal, so none rises above its neighbours: the list holds only the band's
    // bottom bin, 46, and the band top 1024 is written after it at peaks[count].
    std::vector<float> m(2100, 1.0f);
    int peaks[800];
    int regions[800];
    const int count = FindPeaksInBand(46, 1024, m.data(), peaks);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(peaks[0], 46);
    EXPECT_EQ(peaks[1], 1024);
    // With one peak the single region spans the whole band, bottom to top.
    FindRegionsInBand(46, 1024, peaks, regions, m.data(), count);
    EXPECT_EQ(regions[0], 46);
    EXPECT_EQ(regions[1], 1024);
}

TEST(Peaks, TopBinOfABandIsNeverAPeak)
{
    std::vector<float> m(64, 0.0f);
    m[20] = 5.0f; // the band's top bin, louder than everything around it
    int peaks[32];
    // Only bins below hi are searched, so the spike at 20 is ignored and 20 appears only as the
    // closing entry.
    EXPECT_EQ(FindPeaksInBand(10, 20, m.data(), peaks), 1);
    EXPECT_EQ(peaks[1], 20);

    m[20] = 0.0f;
    m[19] = 5.0f; // one bin below the top still counts
    EXPECT_EQ(FindPeaksInBand(10, 20, m.data(), peaks), 2);
    EXPECT_EQ(peaks[1], 19);
    EXPECT_EQ(peaks[2], 20);
}

TEST(Peaks, RegionsSplitAtTheQuietestBinOrTheMidpoint)
{
    // Three peaks on a floor of 1.0; with the band's bottom at entry 0, as in the flat case, count
    // comes to 4.
    std::vector<float> m(64, 1.0f);
    m[10] = 6.0f;
    m[20] = 5.0f;
    m[13] = 0.5f; // the dip between the two peaks
    m[30] = 4.0f;
    int peaks[32];
    int regions[32];
    const int count = FindPeaksInBand(0, 40, m.data(), peaks);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(peaks[1], 10);
    EXPECT_EQ(peaks[2], 20);
    EXPECT_EQ(peaks[3], 30);
    // Region boundaries land between consecutive peaks; regions[0] and regions[count] are the band
    // limits. Between 10 and 20 the dip at 13 is the lowest bin; between 20 and 30 every bin is
    // 1.0.
    FindRegionsInBand(0, 40, peaks, regions, m.data(), count);
    EXPECT_EQ(regions[0], 0);
    EXPECT_EQ(regions[2], 13);
    EXPECT_EQ(regions[3], 21); // first of the equal minima between 20 and 30
    EXPECT_EQ(regions[4], 40);

    std::vector<float> even(64, 0.0f);
    even[10] = 2.0f;
    even[20] = 2.0f;
    for (int k = 11; k < 20; ++k)
        even[k] = 3.0f; // no bin between the two lies below both
    // Two peaks and the closing entry 20 given directly; every bin between them is 3.0, above both
    // peaks, so the boundary is (10 + 20) / 2 = 15.
    int p2[3] = {10, 20, 20};
    int r2[3];
    FindRegionsInBand(0, 20, p2, r2, even.data(), 2);
    EXPECT_EQ(r2[1], 15); // nothing below both: the midpoint
}

TEST(Peaks, FullSpectrumListClosesWithNyquist)
{
    const int n = 64;
    // A 64-point transform has bins 0 to 32.
    std::vector<float> m(n / 2 + 3, 0.0f);
    m[10] = 3.0f;
    int peaks[40];
    // FindPeaks covers the whole spectrum: bin 0 first, the peak at 10, then the Nyquist bin 32,
    // counted as an entry and repeated as the closing one.
    const int count = FindPeaks(n, m.data(), peaks);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(peaks[0], 0);
    EXPECT_EQ(peaks[1], 10);
    EXPECT_EQ(peaks[2], n / 2);
    EXPECT_EQ(peaks[3], n / 2);
}

// A steady tone analysed twice, Ha samples apart: the peak frequency comes out of the
// phase advance, and the output phase advances by 2 pi f Hs / rate.
TEST(PeakPhases, ToneFrequencyFromPhaseAdvance)
{
    const int n = 4096;
    const int ha = 512;
    const int hs = 1024;
    const float rate = 44100.0f;
    const double f0 = 1234.5;
    // n + ha samples so the second frame, starting ha later, is complete.
    std::vector<float> signal(n + ha);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = static_cast<float>(std::sin(2.0 * kPi * f0 * i / rate));

    RealFft fft(true);
    std::vector<float> mag(n / 2 + 3);
    std::vector<float> phase(n / 2 + 1);
    std::vector<float> prev(n / 2 + 1);
    std::vector<float> freq(n / 2 + 1);
    std::vector<int> peaks(n / 2 + 2);
    int count = 0;
    for (int frame = 0; frame < 2; ++frame) {
        std::vector<float> buf(signal.begin() + frame * ha, signal.begin() + frame * ha + n);
        // Two extra floats hold the n / 2 + 1 complex bins of the forward transform as re, im
        // pairs.
        buf.resize(n + 2);
        ApplyHannWindow(buf.data(), n);
        fft.FftForward(buf.data(), n);
        RectToPolar(buf.data(), mag.data(), phase.data(), n);
        if (frame == 0) {
            // The first frame only supplies earlier phases; a frequency needs two frames.
            prev = phase;
            continue;
        }
        count = FindPeaksInBand(0, n / 2, mag.data(), peaks.data());
        // Each peak's frequency comes from how far its phase moved between prev and phase over ha
        // samples.
        PeakFrequencies(phase.data(), freq.data(), peaks.data(), count, n, ha, prev.data(), rate);
    }
    // 1234.5 * 4096 / 44100 = 114.66, so the tone should peak at bin 115.
    const int bin = static_cast<int>(std::lround(f0 * n / rate));
    int found = -1;
    for (int i = 0; i < count; ++i)
        if (peaks[i] == bin)
            found = i;
    ASSERT_GE(found, 0);
    // Within 0.5 Hz, far finer than the 10.77 Hz bin width.
    EXPECT_NEAR(freq[bin], f0, 0.5);
    // PeakFrequencies has also copied the current phases into prev, ready for the next frame.
    for (int k = 0; k < n / 2; ++k)
        ASSERT_EQ(prev[k], phase[k]) << k;

    std::vector<float> synth(n / 2 + 1, 0.25f);
    // A list of one peak, closed by n / 2.
    int one[2] = {bin, n / 2};
    AdvancePhasesAtPeaks(freq.data(), one, 1, n, hs, synth.data(), rate);
    const double expected = 0.25 + WrapPhase(2.0 * kPi * freq[bin] * hs / rate);
    EXPECT_NEAR(synth[bin], expected, 1e-4);
    // Only the listed peak moves; its neighbour keeps 0.25.
    EXPECT_EQ(synth[bin + 1], 0.25f);
}

TEST(PeakPhases, IdentityLockingKeepsOffsetsToThePeak)
{
    // Region 0 is bins 0 to 3 with peak 2 (analysis 0.5, output 2.0); region 1 is bins 4 to 6 with
    // peak 5 (analysis 3.0, output -1.0). Bin 0 becomes 0.1 - 0.5 + 2.0 = 1.6, and each peak keeps
    // its own output phase.
    float ana[8] = {0.1f, 0.2f, 0.5f, 1.0f, -0.5f, 3.0f, 0.0f, 0.0f};
    float synth[8] = {0, 0, 2.0f, 0, 0, -1.0f, 0, 0};
    const int peaks[3] = {2, 5, 7};
    const int regions[3] = {0, 4, 7};
    LockPhases(synth, ana, peaks, regions, 2, 1.0);
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(synth[j], WrapPhase(ana[j] - 0.5 + 2.0), 1e-6) << j;
    for (int j = 4; j < 7; ++j)
        EXPECT_NEAR(synth[j], WrapPhase(ana[j] - 3.0 - 1.0), 1e-6) << j;
    // Bin 7 lies past the last region and is left alone.
    EXPECT_EQ(synth[7], 0.0f);
}

// Regions of every length from one bin up, at both locking factors the engines use, with
// offsets that cross -pi and pi and land on odd and even counts of half turns: each bin is
// WrapPhase of its offset to the peak plus the peak's output phase, to the bit.
TEST(PeakPhases, LockingMatchesWrapPhaseToTheBitInRegionsOfEveryLength)
{
    const std::vector<int> lengths = {1, 2, 3, 4, 5, 1, 7, 2, 6, 1};
    std::vector<int> peaks;
    std::vector<int> regions = {0};
    for (int len : lengths) {
        // Each region's peak sits len / 2 bins in, so a one-bin region is its own peak; the ten
        // lengths add up to 32 bins, and 32 closes the peak list.
        peaks.push_back(regions.back() + len / 2);
        regions.push_back(regions.back() + len);
    }
    const int bins = regions.back();
    peaks.push_back(bins);
    std::mt19937 gen(21);
    // Analysis phases just inside plus or minus pi; output phases up to 2 pi either way, so the
    // sums cross the wrap points.
    std::uniform_real_distribution<float> phase(-3.1415926f, 3.1415926f);
    // Factor 0.75 scales each offset from the peak before it is added.
    for (double factor : {1.0, 0.75}) {
        for (int round = 0; round < 200; ++round) {
            std::vector<float> ana(bins + 1);
            std::vector<float> synth(bins + 1);
            for (int k = 0; k <= bins; ++k) {
                ana[k] = phase(gen);
                synth[k] = 2.0f * phase(gen);
            }
            std::vector<float> want = synth;
            for (size_t i = 0; i < lengths.size(); ++i)
                for (int j = regions[i]; j < regions[i + 1]; ++j)
                    want[j] = static_cast<float>(
                        WrapPhase((ana[j] - static_cast<double>(ana[peaks[i]])) * factor +
                                  static_cast<double>(synth[peaks[i]])));
            LockPhases(synth.data(), ana.data(), peaks.data(), regions.data(),
                       static_cast<int>(lengths.size()), factor);
            for (int k = 0; k <= bins; ++k)
                ASSERT_EQ(synth[k], want[k]) << "bin " << k << ", factor " << factor;
        }
    }
}

TEST(Polar, RoundTripAndBandLimits)
{
    const int n = 16;
    // 16 points give 9 complex bins, 18 floats as re, im pairs.
    std::vector<float> spectrum(2 * n);
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int k = 0; k <= n / 2; ++k) {
        spectrum[2 * k] = dist(gen);
        spectrum[2 * k + 1] = dist(gen);
    }
    std::vector<float> mag(n / 2 + 1);
    std::vector<float> ph(n / 2 + 1);
    RectToPolar(spectrum.data(), mag.data(), ph.data(), n);
    // Preset to 9.0 so that any float PolarToRect skips shows up.
    std::vector<float> back(2 * n, 9.0f);
    PolarToRect(back.data(), mag.data(), ph.data(), n);
    for (int i = 0; i < n + 2; ++i)
        EXPECT_NEAR(back[i], spectrum[i], 1e-6f) << i;
    // PolarToRect writes the n + 2 floats of the bins and zeroes the rest of the 2n buffer.
    for (int i = n + 2; i < 2 * n; ++i)
        EXPECT_EQ(back[i], 0.0f) << i;

    std::vector<float> band(n + 2, 9.0f);
    // Bins 2 to 4 are rebuilt; every other bin of the n + 2 buffer is zeroed.
    PolarToRectInBand(2, 5, band.data(), mag.data(), ph.data(), n);
    for (int k = 0; k <= n / 2; ++k) {
        if (k >= 2 && k < 5) {
            EXPECT_NEAR(band[2 * k], spectrum[2 * k], 1e-6f) << k;
        } else {
            EXPECT_EQ(band[2 * k], 0.0f) << k;
            EXPECT_EQ(band[2 * k + 1], 0.0f) << k;
        }
    }
}

TEST(Helpers, ClearAboveBinAndHalfSwap)
{
    std::vector<float> m(9, 1.0f);
    // With 2.0 on a 16-point transform, bins 4 to 7 are cleared, from half of the 8 bins below
    // Nyquist up, while the Nyquist bin 8 stays; 1.0 and 0.0 clear nothing.
    ClearAboveBin(2.0f, m.data(), 16);
    EXPECT_EQ(m, (std::vector<float>{1, 1, 1, 1, 0, 0, 0, 0, 1}));
    std::vector<float> same(9, 1.0f);
    ClearAboveBin(0.0f, same.data(), 16);
    ClearAboveBin(1.0f, same.data(), 16);
    EXPECT_EQ(same, std::vector<float>(9, 1.0f));

    float buf[6] = {1, 2, 3, 4, 5, 6};
    float scratch[3];
    // The two halves of 6 swap through a 3-float scratch.
    FftShift(buf, 6, scratch);
    EXPECT_EQ(std::vector<float>(buf, buf + 6), (std::vector<float>{4, 5, 6, 1, 2, 3}));
}

TEST(Helpers, ResampleLinearReadsPositionsByTheRatio)
{
    std::vector<float> ramp(2048);
    for (int i = 0; i < 2048; ++i)
        ramp[i] = static_cast<float>(i);
    std::vector<float> out(1825);
    // Output i reads source position i * 2048 / 1825, interpolated linearly, so on a ramp it
    // equals i * step.
    ResampleLinear(ramp.data(), out.data(), 2048, 1825);
    const double step = 2048.0 / 1825.0;
    for (int i = 0; i < 1825; ++i)
        ASSERT_NEAR(out[i], i * step, 1e-3) << i;

    const float src[4] = {0.0f, 1.0f, 2.0f, 10.0f};
    float up[8];
    // Upsampling 4 to 8 reads every half sample: up[5] sits at 2.5, halfway from 2 to 10, which
    // gives 6.
    ResampleLinear(src, up, 4, 8);
    EXPECT_FLOAT_EQ(up[6], 10.0f);
    EXPECT_FLOAT_EQ(up[7], 10.0f); // position 3.5: the last sample repeated
    EXPECT_FLOAT_EQ(up[5], 6.0f);
}

} // namespace
