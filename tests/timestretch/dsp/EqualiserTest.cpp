/*
 * Tests the spectral equaliser, both directly and through FakeEngine's ApplyEq, and the seven-band
 * IIR bank. The spectral tests build magnitude arrays of N/2 + 1 bins, or interleaved pairs, apply
 * gains and a preamp, and compare the result with an untouched copy. They check that bins 0 and
 * N/2 are left alone, that the gain curve is rebuilt only after a gain, size or rate change, and
 * that a gain of zero gives near silence. The IIR tests compare one band's impulse response with a
 * double-precision biquad and check that filter state carries across blocks until Reset.
 */
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "../FakeEngine.h"
#include "dsp/IirEq.h"
#include "dsp/RealFft.h"
#include "dsp/SpectralAnalysis.h"
#include "dsp/SpectralEq.h"
#include "dsp/Windows.h"

namespace {

std::vector<float> randomMagnitudes(int count, unsigned seed)
{
    // The fixed seed gives the same magnitudes on every run, each in [0, 10).
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(0.0f, 10.0f);
    std::vector<float> m(count);
    for (float &v : m)
        v = dist(gen);
    return m;
}

TEST(SpectralEq, UnityGainsAndPreampLeaveTheSpectrumBitIdentical)
{
    const int n = 4096;
    // Bins 0 through N/2 inclusive, so 2049 values for N = 4096.
    const std::vector<float> original = randomMagnitudes(n / 2 + 1, 1);
    FakeEngine engine;
    for (bool enabled : {false, true}) {
        engine.setEqEnabled(enabled);
        std::vector<float> m = original;
        engine.ApplyEq(m.data(), false, n, 44100.0f, 0, nullptr, -1.0f);
        // memcmp compares bytes, so any change to any magnitude, even in its last bit, fails the
        // test whether the equaliser is off or on.
        EXPECT_EQ(std::memcmp(m.data(), original.data(), sizeof(float) * m.size()), 0)
            << "enabled " << enabled;
    }
}

// Band 4 is the 1 kHz point: at gain 2 a 1 kHz tone's spectral peak rises by about 6 dB.
TEST(SpectralEq, BandFourRaisesAOneKilohertzToneBySixDecibels)
{
    const int n = 4096;
    const float rate = 44100.0f;
    // Two more floats than the signal, because the forward transform of RealFft(true) writes N/2 +
    // 1 re/im pairs in place.
    std::vector<float> buf(n + 2);
    for (int i = 0; i < n; ++i)
        buf[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * i / rate));
    // The window keeps the tone's energy close to its own bin, so the ratio read at one bin
    // reflects the band gain and not leakage.
    ApplyHannWindow(buf.data(), n);
    RealFft fft(true);
    fft.FftForward(buf.data(), n);
    std::vector<float> mag(n / 2 + 1);
    std::vector<float> phase(n / 2 + 1);
    RectToPolar(buf.data(), mag.data(), phase.data(), n);
    const std::vector<float> before = mag;

    FakeEngine engine;
    engine.setEqEnabled(true);
    // FakeEngine counts bands from 0, so index 3 is the band the comment above calls band 4.
    engine.SetBandGain(3, 2.0f);
    engine.ApplyEq(mag.data(), false, n, rate, 0, nullptr, -1.0f);

    // round(1000 * 4096 / 44100) = round(92.88) = bin 93.
    const int bin = static_cast<int>(std::lround(1000.0 * n / rate));
    const double gainDb = 20.0 * std::log10(mag[bin] / before[bin]);
    // A gain of 2 is 20 log10(2) ≈ 6.02 dB.
    EXPECT_NEAR(gainDb, 6.02, 0.5);
    // Far away from band 4 the curve is back near 0 dB.
    EXPECT_NEAR(mag[5] / before[5], 1.0f, 0.02f); // about 54 Hz, the band-1 point region
}

TEST(SpectralEq, DcAndNyquistAreNeverScaled)
{
    const int n = 1024;
    FakeEngine engine;
    for (int b = 0; b < 7; ++b)
        engine.SetBandGain(b, 5.0f);
    for (bool enabled : {true, false}) {
        engine.setEqEnabled(enabled);
        std::vector<float> m(n / 2 + 1, 1.0f);
        // A preamp of 3 alone lifts the middle bins past 2.9 whether the equaliser is on or off,
        // while bins 0 and N/2 stay at exactly 1.
        engine.ApplyEq(m.data(), false, n, 48000.0f, 0, nullptr, 3.0f);
        EXPECT_EQ(m[0], 1.0f);
        EXPECT_EQ(m[n / 2], 1.0f);
        EXPECT_GT(m[1], 2.9f);
        EXPECT_GT(m[n / 2 - 1], 2.9f);

        // Interleaved: only the first value of each bin pair is scaled.
        std::vector<float> pairs(n, 1.0f);
        // With n floats read as n/2 pairs, pair 0 is untouched and each later pair has its first
        // value scaled and its second kept.
        engine.ApplyEq(pairs.data(), true, n, 48000.0f, 1, nullptr, 3.0f);
        EXPECT_EQ(pairs[0], 1.0f);
        EXPECT_EQ(pairs[1], 1.0f);
        for (int k = 1; k < n / 2; ++k) {
            ASSERT_GT(pairs[2 * k], 2.9f) << k;
            ASSERT_EQ(pairs[2 * k + 1], 1.0f) << k;
        }
    }
}

TEST(SpectralEq, CurveIsRebuiltLazilyOnGainSizeAndRateChanges)
{
    SpectralEq eq(4096);
    // No curve is built until the first Apply.
    EXPECT_FALSE(eq.isCurveValid());
    std::vector<float> m(2049, 1.0f);
    eq.Apply(m.data(), false, 4096, 44100.0f);
    EXPECT_TRUE(eq.isCurveValid());
    // Unity gains give a flat curve of exactly 1 in each entry.
    for (int k = 0; k < 2048; ++k)
        ASSERT_EQ(eq.curve()[k], 1.0f);

    // setPointGain takes a linear gain, and pointGainDb reports it as 20 log10(2) ≈ 6.0206 dB.
    eq.setPointGain(7, 2.0f); // band 7, 15 kHz, +6 dB
    EXPECT_FALSE(eq.isCurveValid());
    EXPECT_NEAR(eq.pointGainDb(7), 6.0206f, 1e-3f);
    eq.Apply(m.data(), false, 4096, 48000.0f);
    EXPECT_TRUE(eq.isCurveValid());
    // Entry j stands for 10 + j (rate/2 - 10) / (N/2 - 1) Hz.
    const float step = (24000.0f - 10.0f) / 2047.0f;
    // step ≈ 23990 / 2047 ≈ 11.72 Hz, so 14990 / 11.72 + 0.5 truncates to entry 1279.
    const int at15k = static_cast<int>((15000.0f - 10.0f) / step + 0.5f);
    EXPECT_NEAR(20.0f * std::log10(eq.curve()[at15k]), 6.02f, 0.05f);
    for (int j = 0; j < 2048; ++j) {
        if (10.0f + j * step > 22060.0f) {
            ASSERT_FLOAT_EQ(eq.curve()[j], 1.0f) << j; // beyond the last point: 0 dB
        }
    }

    // A smaller size rebuilds over its own entries.
    std::vector<float> small(513, 1.0f);
    // The input is all ones, so the scaled output equals the rebuilt curve. With smallStep ≈ 46.95
    // Hz, 15 kHz falls at entry 319.
    eq.Apply(small.data(), false, 1024, 48000.0f);
    const float smallStep = (24000.0f - 10.0f) / 511.0f;
    const int small15k = static_cast<int>((15000.0f - 10.0f) / smallStep + 0.5f);
    EXPECT_NEAR(20.0f * std::log10(small[small15k]), 6.02f, 0.1f);
}

struct RateChange {
    int size;
    float from;
    float to;
};

// A change of sample rate alone (same size, same gains) rebuilds the curve: it equals a fresh
// equaliser's at the new rate.
TEST(SpectralEq, ARateChangeAloneRebuildsTheCurveForTheNewRate)
{
    const RateChange cases[] = {
        {4096, 44100.0f, 48000.0f}, {2048, 48000.0f, 22050.0f}, {1024, 96000.0f, 44100.0f}};
    const float gains[7] = {2.0f, 0.5f, 1.5f, 1.0f, 0.7f, 3.0f, 0.5f};
    for (const RateChange &c : cases) {
        SpectralEq eq(c.size);
        SpectralEq fresh(c.size);
        for (int b = 0; b < 7; ++b) {
            eq.setPointGain(b + 1, gains[b]);
            fresh.setPointGain(b + 1, gains[b]);
        }
        std::vector<float> m(static_cast<size_t>(c.size / 2 + 1), 1.0f);
        // The first Apply builds a curve for the old rate that the second must replace, since the
        // size and gains stay the same.
        eq.Apply(m.data(), false, c.size, c.from);
        eq.Apply(m.data(), false, c.size, c.to);
        // fresh reads magnitudes that eq has already scaled twice, but only the curves are
        // compared, so their values don't matter.
        fresh.Apply(m.data(), false, c.size, c.to);
        for (int k = 0; k < c.size / 2; ++k)
            ASSERT_EQ(eq.curve()[k], fresh.curve()[k])
                << c.from << " to " << c.to << " Hz, at " << k;
    }
}

TEST(SpectralEq, GainZeroIsMinus400Decibels)
{
    FakeEngine engine;
    engine.setEqEnabled(true);
    engine.SetBandGain(3, 0.0f);
    std::vector<float> m(2049, 1.0f);
    engine.ApplyEq(m.data(), false, 4096, 44100.0f, 0, nullptr, -1.0f);
    // Entries are spaced (22050 - 10) / 2047 Hz apart at 44.1 kHz, so 1 kHz truncates to entry 92.
    const int bin1k = static_cast<int>(1000.0f / (22040.0f / 2047.0f));
    EXPECT_LT(m[bin1k], 1e-15f);
    // -400 dB is 1e-20 in linear terms. Entry 2000, near 21.5 kHz, stays close to unity.
    EXPECT_GT(m[2000], 0.9f);
}

TEST(SpectralEq, PreampAloneWhileTheEqualiserIsOff)
{
    SpectralEq eq(512);
    std::vector<float> m(257, 2.0f);
    eq.setPreamp(0.5f);
    eq.ApplyPreampOnly(m.data(), false, 512);
    EXPECT_EQ(m[0], 2.0f);
    // A preamp of 0.5 halves the middle bins from 2 to 1, while the end bins 0 and 256 keep 2.
    EXPECT_EQ(m[1], 1.0f);
    EXPECT_EQ(m[255], 1.0f);
    EXPECT_EQ(m[256], 2.0f);
}

// Reference: y[n] = c0 (x[n] - x[n-2]) - c1 y[n-1] - c2 y[n-2], in double.
std::vector<double> biquadImpulse(double c0, double c1, double c2, int count)
{
    std::vector<double> y(count, 0.0);
    for (int i = 0; i < count; ++i) {
        // The input is a unit impulse, so x[n] is 1 only at n = 0 and x[n-2] is 1 only at n = 2.
        const double x = i == 0 ? 1.0 : 0.0;
        const double x2 = i == 2 ? 1.0 : 0.0;
        y[i] = c0 * (x - x2) - (i >= 1 ? c1 * y[i - 1] : 0.0) - (i >= 2 ? c2 * y[i - 2] : 0.0);
    }
    return y;
}

TEST(IirEq, OneBandsImpulseResponseIsItsBiquad)
{
    struct Case {
        int rate, band;
        double c0, c1, c2;
    } cases[] = {
        {44100, 0, 0.00255797408, -1.99481118, 0.994884074},
        {48000, 3, 0.0408578217, -1.89884734, 0.918284357},
        {44100, 6, 0.376077801, 0.669528842, 0.247844368},
        {22050, 3, 0.0661579743, -1.80535114, 0.867654085},
        {22050, 0, 0.00637008715, -1.98680604, 0.987259805},
        {11025, 3, 0.137557968, -1.39481115, 0.724884093},
        {11025, 5, 0.286370099, -0.206806034, 0.43825981},
        {8000, 0, 0.0168007612, -1.96320605, 0.966398478},
    };
    // Only the case's band has gain 1 and every other band has 0, so the bank's output is expected
    // to equal that one biquad's impulse response.
    for (const Case &c : cases) {
        IirEq eq;
        for (int b = 0; b < 7; ++b)
            eq.SetGain(b, b == c.band ? 1.0f : 0.0f);
        std::vector<float> buf(256, 0.0f);
        buf[0] = 1.0f;
        // The length argument is four times the float count, as in every Process call here.
        eq.Process(c.rate, buf.data(), 256 * 4);
        // The bank keeps its coefficients in single precision.
        const std::vector<double> ref = biquadImpulse(
            static_cast<float>(c.c0), static_cast<float>(c.c1), static_cast<float>(c.c2), 256);
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR(buf[i], ref[i], 2e-6) << c.rate << " Hz, band " << c.band << ", at " << i;
    }
}

TEST(IirEq, KeepsStateAcrossBlocksUntilReset)
{
    IirEq whole;
    IirEq split;
    std::vector<float> a(64, 0.0f);
    a[0] = 1.0f;
    std::vector<float> b = a;
    whole.Process(44100, a.data(), 64 * 4);
    split.Process(44100, b.data(), 20 * 4);
    split.Process(44100, b.data() + 20, 44 * 4);
    // Exact equality between one block of 64 and blocks of 20 then 44 shows the filter memory
    // carries across calls.
    EXPECT_EQ(a, b);

    split.Reset();
    std::vector<float> zeros(16, 0.0f);
    split.Process(44100, zeros.data(), 16 * 4);
    // After Reset, zeros in give exact zeros out, so no ringing from the earlier impulse remains.
    EXPECT_EQ(zeros, std::vector<float>(16, 0.0f));
}

} // namespace
