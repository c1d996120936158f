// The benchmark's measuring functions on signals whose answer is known.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Audio.h"
#include "ContinuityMeasure.h"
#include "Fft.h"
#include "Inputs.h"
#include "LevelMeasure.h"
#include "SpectralMeasure.h"
#include "TimingMeasure.h"
#include "ToneMeasure.h"
#include "Wav.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The steady middle of one channel: what the benchmark measures tones on.
std::vector<float> middle(const Audio &a, int c = 0)
{
    std::vector<float> x = a.channel(c);
    // Drops the first and last fifth of the channel. For example, 48000 frames give a skip of
    // 9600, leaving the middle 28800 frames.
    const size_t skip = x.size() / 5;
    return std::vector<float>(x.begin() + skip, x.end() - skip);
}

// The tone is generated offsetCents away from hz, but the peak search is given the nominal hz, so
// the test checks that the offset is recovered.
struct ToneCase {
    int rate;
    double hz;
    double offsetCents;
};

class ToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneTest, KnownSineReadsAtItsPitchWithAFlatLevel)
{
    const ToneCase &c = GetParam();
    // For example, 440 Hz at +10 cents gives 440 × 2^(10/1200) ≈ 442.55 Hz.
    const double hz = c.hz * std::pow(2.0, c.offsetCents / 1200.0);
    const std::vector<float> x = middle(quantised(Inputs::sine(c.rate, hz, 1.0)));
    const double measured = Measure::peakFrequency(x.data(), x.size(), c.rate, c.hz);
    // The measured peak has to land within 0.05 cents of the offset the tone was built with.
    EXPECT_NEAR(Measure::cents(measured, c.hz), c.offsetCents, 0.05);
    const Measure::SineFit fit = Measure::fitSine(x.data(), x.size(), c.rate, measured);
    // A fitted amplitude of 0.5 means level and fit agree to within 0.001 after quantising.
    EXPECT_NEAR(fit.amplitude, 0.5, 0.001);
    EXPECT_GT(fit.snrDb, 80.0); // 16-bit quantisation noise only
    EXPECT_LT(Measure::rippleDb(x.data(), x.size(), c.rate, measured), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Sines, ToneTest,
                         ::testing::Values(ToneCase{48000, 110.0, 0.0}, ToneCase{48000, 440.0, 0.0},
                                           ToneCase{44100, 7040.0, 0.0},
                                           ToneCase{44100, 440.0, 10.0},
                                           ToneCase{48000, 1760.0, -25.0}));

TEST(ToneMeasure, NoiseAndLevelStepsShowInSnrAndRipple)
{
    const int rate = 48000;
    std::vector<float> x = middle(Inputs::sine(rate, 1000.0, 1.0));
    uint32_t state = 1;
    double noisePower = 0;
    for (float &v : x) {
        // A linear congruential step whose wrap modulo 2^32 comes from unsigned overflow, so the
        // noise is the same on every run.
        state = state * 1664525u + 1013904223u;
        // state >> 8 is a 24-bit value, and dividing by 2^23 maps it to [0, 2). After subtracting
        // 1 and scaling, the noise is uniform in ±0.005, with power near 0.005²/3 ≈ 8.3e-6. That
        // gives an SNR of about 10·log10(0.125 / 8.3e-6) ≈ 41.8 dB.
        const double n = 0.005 * (static_cast<double>(state >> 8) / 8388608.0 - 1.0);
        v += static_cast<float>(n);
        noisePower += n * n;
    }
    // The expected SNR uses the noise actually added rather than the theoretical power, so the 0.5
    // dB tolerance covers only the fit.
    noisePower /= x.size();
    const double expected = 10 * std::log10(0.125 / noisePower); // sine power 0.5^2 / 2
    EXPECT_NEAR(Measure::fitSine(x.data(), x.size(), rate, 1000.0).snrDb, expected, 0.5);

    std::vector<float> stepped = Inputs::sine(rate, 1000.0, 1.0).channel(0);
    // Halving the second half gives a level step of 20·log10(2) ≈ 6.02 dB, which is the ripple the
    // check below expects.
    for (size_t i = stepped.size() / 2; i < stepped.size(); ++i)
        stepped[i] *= 0.5f;
    // 1000 frames are skipped at each end, so the edges of the buffer do not add to the ripple.
    EXPECT_NEAR(Measure::rippleDb(stepped.data() + 1000, stepped.size() - 2000, rate, 1000.0), 6.02,
                0.1);
}

TEST(ToneMeasure, DelayedRightChannelGivesItsPhase)
{
    const int rate = 44100;
    const Audio a = Inputs::panned(rate, 1.0);
    const std::vector<float> l = middle(a, 0), r = middle(a, 1);
    for (double hz : Inputs::kPannedHz) {
        // A right channel that lags by kPanDelaySeconds trails in phase by 360 · hz · delay
        // degrees, which is why the sign is negative.
        const double expected = Measure::wrapDegrees(-360.0 * hz * Inputs::kPanDelaySeconds);
        const double measured =
            Measure::interChannelPhaseDeg(l.data(), r.data(), l.size(), rate, hz);
        // Wrapping the difference keeps answers near ±180° from failing just because one side
        // wrapped and the other did not.
        EXPECT_NEAR(Measure::wrapDegrees(measured - expected), 0.0, 0.5) << hz << " Hz";
    }
}

// A known delay gives that latency: clicks moved by 480 frames read 10 ms late at 48 kHz,
// also when the output is stretched.
TEST(TimingMeasure, DelayedClicksReadTheirDelay)
{
    const int rate = 48000;
    std::vector<double> clicks;
    const Audio in = Inputs::clickTrain(rate, 3.0, 0.3, &clicks);
    for (double ratio : {1.0, 2.0}) {
        Audio out;
        out.rate = rate;
        // Frames are scaled by the ratio, and 2000 spare frames keep clicks moved by 480 inside
        // the buffer. The factor 2 is for interleaved stereo.
        out.data.assign(static_cast<size_t>(in.frames() * ratio + 2000) * 2, 0.0f);
        for (double c : clicks) {
            // At ratio 2, a click at input frame 24000 lands at output frame 48480: 48000
            // stretched, plus 480 of delay.
            const size_t at = static_cast<size_t>(std::lround(c * ratio)) + 480;
            // Interleaved stereo puts frame at's left sample at 2·at and its right sample at
            // 2·at+1.
            out.data[2 * at] = out.data[2 * at + 1] = 0.8f;
        }
        const Measure::ClickStats s = Measure::clickAlignment(out, clicks, ratio, 0.1);
        EXPECT_EQ(s.found, static_cast<int>(clicks.size())) << ratio;
        EXPECT_NEAR(s.offsetMs, 10.0, 0.03) << ratio;
        EXPECT_NEAR(s.jitterMs, 0.0, 0.03) << ratio;
        EXPECT_NEAR(s.smearMs, 0.0, 0.03) << ratio;
    }
}

TEST(TimingMeasure, HeldBackInputOfADelayLine)
{
    // A stretcher by 2 that holds 1000 input frames and runs 100 output frames late.
    std::vector<Measure::BlockMark> marks;
    for (long long in = 960; in <= 96000; in += 960)
        marks.push_back({in, std::max(0LL, (in - 1000) * 2 + 100), 1000.0});
    // Given the 100 output frames of lateness and the ratio 2, the input held back must come out
    // as exactly the 1000 frames built into the marks.
    EXPECT_NEAR(Measure::heldBackFrames(marks, 100.0, 2.0, 4800, 96000), 1000.0, 1e-9);
    // Every mark carries 1000.0 as its third value, and the reported figure must equal it exactly.
    EXPECT_DOUBLE_EQ(Measure::reportedFrames(marks, 4800, 96000), 1000.0);
    // The range 200000..300000 lies past the last mark at 96000, so there is nothing to measure
    // and NaN is expected.
    EXPECT_TRUE(std::isnan(Measure::heldBackFrames(marks, 0.0, 2.0, 200000, 300000)));
}

TEST(TimingMeasure, LagOfADelayedMelody)
{
    const Audio ref = Inputs::melody(48000);
    Audio late = ref;
    // 2 × 1234 interleaved samples delay the stereo signal by 1234 frames.
    late.data.insert(late.data.begin(), 2 * 1234, 0.0f);
    EXPECT_NEAR(Measure::bestLag(late, ref, 4800), 1234, 24);
    // Swapping the arguments flips the sign of the lag.
    EXPECT_NEAR(Measure::bestLag(ref, late, 4800), -1234, 24);
}

TEST(LevelMeasure, SpanOfAToneAndRiseOfHardOnsets)
{
    const int rate = 44100;
    const Audio tone = Inputs::withTail(Inputs::sine(rate, 440.0, 1.0), 0.5);
    // The 0.5 s tail must not count, so the span is the 1 s tone.
    EXPECT_NEAR(Measure::soundingSpan(tone).length() / rate, 1.0, 0.01);

    std::vector<double> onsets;
    const Audio bursts = Inputs::noiseBursts(rate, 2.0, 0.08, 0.3, &onsets);
    // A hard onset rises within the 1 ms level window.
    EXPECT_LE(Measure::onsetRiseMs(bursts, onsets, 0.08 * rate), 1.1);
}

TEST(SpectralMeasure, DistanceIsZeroForTheReferenceAndGrowsWithAWrongPitch)
{
    const Audio ref = Inputs::melody(48000, 1.5, 0.0);
    EXPECT_NEAR(Measure::logSpectralDistance(ref, ref), 0.0, 1e-9);
    Audio louderLate = ref;
    for (float &v : louderLate.data)
        v *= 2.0f;
    louderLate.data.insert(louderLate.data.begin(), 2 * 300, 0.0f);
    // Doubling the level and delaying by the 300 frames that are passed in must still give zero,
    // so neither gain nor that known lag adds distance.
    EXPECT_NEAR(Measure::logSpectralDistance(louderLate, ref, 300), 0.0, 1e-6);
    const Audio sharp = Inputs::melody(48000, 1.5, 1.0);
    EXPECT_GT(Measure::logSpectralDistance(sharp, ref), 5.0);
}

// A 440 Hz tone of 1 s with 0.2 s of silence before and after, then edited as an audio
// output edits it when it resyncs: zeros put in, or frames taken out.
TEST(ContinuityMeasure, GapsAndDropsShowAsZeroRunsAndPhaseJumps)
{
    const int rate = 48000;
    const struct {
        const char *what;
        double hz;
        size_t at;        // frame of the tone where the edit happens
        size_t zerosIn;   // zeros put in there
        size_t framesOut; // frames taken out there
        // The expected longest zero run. minJump and maxJump bound the largest phase jump measured
        // against 440 Hz.
        size_t run;
        double minJump, maxJump;
    } cases[] = {
        {"untouched", 440.0, 0, 0, 0, 0, 0.0, 0.01},
        {"a slightly other pitch", 441.3, 0, 0, 0, 0, 0.0, 0.01},
        {"a 5 ms gap", 440.0, 20000, 240, 0, 240, 0.5, M_PI},
        {"a 5 ms gap elsewhere", 440.0, 23456, 240, 0, 240, 0.5, M_PI},
        {"the output's 8000-frame gap", 440.0, 20000, 8000, 0, 8000, 0.0, M_PI},
        {"a dropped packet", 440.0, 20000, 0, 969, 0, 0.5, M_PI},
        {"a dropped packet elsewhere", 440.0, 31111, 0, 969, 0, 0.5, M_PI},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // One second of tone.
        std::vector<float> tone(rate);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<float>(0.5 * std::sin(2 * kPi * c.hz * i / rate + 0.3));
        // Each case uses either the erase or the insert. Because both act at at, the tone resumes
        // from where it stopped, and a 240-frame gap leaves it 2.2 cycles (0.2 cycle, ≈1.26 rad)
        // behind a continuous clock.
        tone.erase(tone.begin() + c.at, tone.begin() + c.at + c.framesOut);
        tone.insert(tone.begin() + c.at, c.zerosIn, 0.0f);
        // There are 0.2 s (9600 frames) of silence before and after the tone. Since "untouched"
        // expects a run of 0, only zeros between sounding samples count.
        std::vector<float> x(rate / 5, 0.0f);
        x.insert(x.end(), tone.begin(), tone.end());
        x.insert(x.end(), rate / 5, 0.0f);
        EXPECT_EQ(Measure::longestZeroRun(x.data(), x.size()), c.run);
        const double jump = Measure::largestPhaseJump(x.data(), x.size(), rate, 440.0);
        EXPECT_GE(jump, c.minJump);
        EXPECT_LE(jump, c.maxJump);
    }
    // Empty input and all-zero input both give 0.
    EXPECT_EQ(Measure::longestZeroRun(nullptr, 0), 0u);
    const std::vector<float> silence(1000, 0.0f);
    EXPECT_EQ(Measure::longestZeroRun(silence.data(), silence.size()), 0u);
    EXPECT_EQ(Measure::largestPhaseJump(silence.data(), silence.size(), rate, 440.0), 0.0);
}

// Mean power of one channel in [lowHz, highHz), from Hann-windowed 4096-point frames.
double bandPower(const Audio &a, int c, double lowHz, double highHz)
{
    const int size = 4096;
    const Fft fft(size);
    const std::vector<float> x = a.channel(c);
    double sum = 0;
    int frames = 0;
    // The frames do not overlap, and a trailing partial frame is dropped.
    for (size_t at = 0; at + size <= x.size(); at += size, ++frames) {
        std::vector<std::complex<double>> bins(size);
        for (int i = 0; i < size; ++i)
            bins[i] = x[at + i] * (0.5 - 0.5 * std::cos(2 * kPi * i / size));
        fft.forward(bins);
        // Starts at 1 and stops below size/2, so DC and Nyquist are skipped. At 48 kHz a bin is
        // 11.72 Hz wide, so 250..500 Hz takes bins 22–42.
        for (int k = 1; k < size / 2; ++k) {
            const double hz = static_cast<double>(k) * a.rate / size;
            if (hz >= lowHz && hz < highHz)
                sum += std::norm(bins[k]);
        }
    }
    // Returns 0 when the channel is shorter than one 4096-point frame.
    return frames ? sum / frames : 0.0;
}

double correlation(const Audio &a)
{
    double ll = 0, rr = 0, lr = 0;
    for (size_t i = 0; i < a.frames(); ++i) {
        ll += a.at(i, 0) * a.at(i, 0);
        rr += a.at(i, 1) * a.at(i, 1);
        lr += a.at(i, 0) * a.at(i, 1);
    }
    // The normalised cross-product has no mean removed, and lies in [−1, 1].
    return lr / std::sqrt(ll * rr);
}

TEST(Inputs, PinkNoiseFallsThreeDecibelsPerOctaveOnIndependentChannels)
{
    for (int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        const Audio a = Inputs::pinkNoise(rate, 4.0);
        ASSERT_EQ(a.frames(), static_cast<size_t>(4 * rate));
        for (int c = 0; c < 2; ++c) {
            // Octave bands two octaves apart: 6 dB less power per band.
            const double low = bandPower(a, c, 250, 500), mid = bandPower(a, c, 1000, 2000),
                         high = bandPower(a, c, 4000, 8000);
            // Each octave band must hold within 1 dB of the power of the band two octaves away.
            EXPECT_NEAR(10 * std::log10(low / mid), 0.0, 1.0);
            EXPECT_NEAR(10 * std::log10(mid / high), 0.0, 1.0);
        }
        // A near-zero correlation is what the test name calls independent channels.
        EXPECT_LT(std::fabs(correlation(a)), 0.1);
        double sum = 0;
        for (float v : a.data)
            sum += v * v;
        // The RMS taken over both interleaved channels must be 0.1 ± 0.03.
        EXPECT_NEAR(std::sqrt(sum / a.data.size()), 0.1, 0.03);
    }
}

TEST(Inputs, DenseMixNeverFallsSilentAndItsChannelsDiffer)
{
    const int rate = 48000;
    const Audio a = Inputs::denseMix(rate, 8.0);
    ASSERT_EQ(a.frames(), static_cast<size_t>(8 * rate));
    float peak = 0;
    for (float v : a.data)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.7, 1e-3);
    // Every 50 ms of each channel sounds.
    const size_t window = rate / 20;
    for (int c = 0; c < 2; ++c)
        for (size_t at = 0; at + window <= a.frames(); at += window) {
            double sum = 0;
            for (size_t i = at; i < at + window; ++i)
                sum += a.at(i, c) * a.at(i, c);
            // ASSERT stops at the first quiet window, so one failure does not flood the report.
            ASSERT_GT(std::sqrt(sum / window), 0.02) << "channel " << c << " at " << at;
        }
    const double r = correlation(a);
    // The channels must share material yet differ, so the correlation has to fall strictly between
    // 0.1 and 0.9.
    EXPECT_GT(r, 0.1);
    EXPECT_LT(r, 0.9);
    // Dense in frequency too: bass, middle and the hats' top all carry power.
    for (int c = 0; c < 2; ++c) {
        const double total = bandPower(a, c, 20, 20000);
        EXPECT_GT(bandPower(a, c, 40, 200) / total, 0.05);
        EXPECT_GT(bandPower(a, c, 200, 2000) / total, 0.05);
        // The highest band only needs a small share (1e-4) of the 20 Hz–20 kHz total.
        EXPECT_GT(bandPower(a, c, 4000, 16000) / total, 1e-4);
    }
}

TEST(Wav, RoundTripKeepsFormatAndSamples)
{
    // The samples are quantised before writing, and the test compares them for exact equality
    // after reading back.
    const Audio a = quantised(Inputs::chord(44100, 0.2));
    const std::string path = testing::TempDir() + "bench_measure_roundtrip.wav";
    ASSERT_TRUE(Wav::write(path, a));
    Audio b;
    ASSERT_TRUE(Wav::read(path, &b));
    // The file is deleted right after reading, before the checks that follow.
    std::remove(path.c_str());
    EXPECT_EQ(b.rate, 44100);
    EXPECT_EQ(b.channels, 2);
    EXPECT_EQ(b.data, a.data);
}

} // namespace
