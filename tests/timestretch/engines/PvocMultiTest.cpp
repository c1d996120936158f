// The stretch engines through the slow-down unit, as the component drives it: 48 kHz stereo
// 16-bit audio in 20 ms blocks. The tone and click tables run every engine of kSignalEngines;
// the rest is the multi-band engine's own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engines/DVDSlowDown.h"
#include "engines/EngineFactory.h"
#include "engines/PvocMulti.h"
#include "dsp/RealFft.h"
#include "dsp/SampleFormat.h"
#include "EngineParams.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 960;          // 20 ms
constexpr int kOutCapacity = 100000; // the component's output buffer
constexpr double kPi = 3.141592653589793;

using Stereo = std::vector<float>; // interleaved L, R

Stereo sine(double hz, int frames, double amplitude = 0.5, double rightPhase = 0.0)
{
    Stereo s(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double w = 2.0 * kPi * hz * i / kRate;
        s[2 * i] = static_cast<float>(amplitude * std::sin(w));
        s[2 * i + 1] = static_cast<float>(amplitude * std::sin(w + rightPhase));
    }
    return s;
}

// Where the unit stood after a block: frames in and out so far, and its latency.
struct Mark {
    long long in;
    long long out;
    int latency;
};

struct Stretched {
    Stereo out;
    float ratio = 0.0f;
    int latency = 0;
    std::vector<Mark> marks;
};

struct Speed {
    float factor;
    float semitones = 0.0f;
    // A live change to changeFactor once this many input frames have gone in (-1: none).
    int changeAt = -1;
    float changeFactor = 1.0f;
};

// The engines the tone and click tables run.
const int kSignalEngines[] = {kPvocMulti, kPvocNew, kPvocOld, kPvocTransPre};

const char *engineName(int type)
{
    static const char *const names[] = {"PvocOld", "PvocNew", "PvocMulti", "PvocTransPre",
                                        "PvocBypass"};
    return type >= 0 && type <= kPvocBypass ? names[type] : "unknown";
}

// The smallest stretch (time factor x pitch ratio) an engine's hops reach at a quality: its
// analysis hop stops at the frame.
float lowestStretch(int type, int quality)
{
    switch (type) {
    case kPvocNew: // Ha <= N, Hs = N / overlap (2, 3, 4)
        return 1.0f / static_cast<float>(quality == 0 ? 2 : (quality == 2 ? 4 : 3));
    case kPvocOld:      // the synthesis hop follows the analysis hop down
    case kPvocTransPre: // Rubber Band takes any factor
        return 0.0f;
    default:
        return 0.5f;
    }
}

// The phase offset of the right channel behind the left that an engine keeps: PvocOld
// resynthesises the right channel with the left's phases.
double keptImage(int type, double rightPhase)
{
    return type == kPvocOld ? 0.0 : rightPhase;
}

// How far the image may move: at a factor of 4 Rubber Band's finer engine moves it by about
// 0.15 rad.
double imageToleranceRad(int type, float factor)
{
    return type == kPvocTransPre && factor >= 4.0f ? 0.2 : 0.05;
}

// How far a steady tone's level may move. PvocOld's analysis hop passes half its frame at
// quality 0 above 125 % speed, where the bins' phase differences alias: the level drops by
// up to 1.8 dB there.
double levelToleranceDb(int type, int quality)
{
    return type == kPvocOld && quality == 0 ? 2.0 : 1.5;
}

// Rubber Band's finer engine, above a factor of about 1.5, puts clicks up to 2 ms of input
// early against the count of what it holds, and its high band earlier than its low one (about
// 2.4 ms of input at 4): 2.5 ms of input there, in ms of output time.
double rubberBandClickToleranceMs(float factor)
{
    return factor > 1.5f ? 2.5 * factor : 2.0;
}

// How far the mean click may land from its place. PvocOld has no phase locking: it smears a
// click over its window of 2N samples (up to 9 ms for one click), and the mean moves by up
// to 2.4 ms where its hops pass half the frame.
double clickToleranceMs(int type, float factor)
{
    if (type == kPvocTransPre)
        return rubberBandClickToleranceMs(factor);
    return type == kPvocOld ? 2.5 : 2.0;
}

// How far the mean click of one band may land from band 0's.
double bandSkewToleranceMs(int type, float factor)
{
    return type == kPvocTransPre ? rubberBandClickToleranceMs(factor) : 2.0;
}

// Feeds input through a unit of `type` in 16-bit blocks of kBlock frames, as the component
// does. eqGains: seven band gains for an enabled equaliser (preamp 1), or null.
Stretched stretch(int type, const Stereo &in, const Speed &speed, int quality,
                  const float *eqGains = nullptr)
{
    DVDSlowDown unit(type, quality);
    EXPECT_TRUE(unit.hasEngine());
    EXPECT_TRUE(unit.Init(1, kRate, 16, 2, speed.factor, speed.semitones));
    if (eqGains)
        unit.SetEQ(true, 1.0f, eqGains);
    Stretched r;
    r.ratio = unit.CurrentRatio();
    const int frames = static_cast<int>(in.size() / 2);
    std::vector<int16_t> block(2 * kBlock);
    std::vector<int16_t> out(kOutCapacity / 2);
    r.out.reserve(static_cast<size_t>(frames * 4.5 * 2) + 8192);
    for (int start = 0; start + kBlock <= frames; start += kBlock) {
        if (start == speed.changeAt)
            unit.Init(0, kRate, 16, 2, speed.changeFactor, speed.semitones);
        for (int i = 0; i < 2 * kBlock; ++i)
            block[i] = FloatToS16(in[2 * start + i]);
        int outFrames = 0;
        unit.ProcessSamples(block.data(), kBlock, out.data(), kOutCapacity, &outFrames);
        for (int i = 0; i < 2 * outFrames; ++i)
            r.out.push_back(S16ToFloat(out[i]));
        r.ratio = unit.CurrentRatio();
        r.marks.push_back(
            {start + kBlock, static_cast<long long>(r.out.size() / 2), unit.Latency()});
    }
    r.latency = unit.Latency();
    return r;
}

std::vector<double> channel(const Stereo &s, int c, size_t from, size_t to)
{
    std::vector<double> v;
    for (size_t i = from; i < to; ++i)
        v.push_back(s[2 * i + c]);
    return v;
}

// Frequency from the rising zero crossings, each placed by linear interpolation.
double frequencyOf(const std::vector<double> &x)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0 && x[i] >= 0.0) {
            const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) / (last - first) * kRate;
}

double rmsOf(const std::vector<double> &x)
{
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

// Amplitude of the hz component of x.
double amplitudeAt(const std::vector<double> &x, double hz)
{
    double re = 0.0;
    double im = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double w = 2.0 * kPi * hz * i / kRate;
        re += x[i] * std::cos(w);
        im -= x[i] * std::sin(w);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(x.size());
}

// Phase of x against a complex tone of hz.
double phaseAt(const std::vector<double> &x, double hz)
{
    double re = 0.0;
    double im = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double w = 2.0 * kPi * hz * i / kRate;
        re += x[i] * std::cos(w);
        im -= x[i] * std::sin(w);
    }
    return std::atan2(im, re);
}

// The steady part of the output: after the start-up, before the end.
struct Steady {
    size_t from;
    size_t to;
};

Steady steadyPart(const Stretched &r)
{
    const size_t frames = r.out.size() / 2;
    const size_t skip = static_cast<size_t>(0.25 * kRate * std::max(r.ratio, 1.0f));
    return {skip, frames - kRate / 20};
}

struct ToneCase {
    int type;
    float factor;
    int quality;
    float semitones;
};

std::vector<ToneCase> toneCases()
{
    std::vector<ToneCase> cases;
    for (int type : kSignalEngines)
        for (float semitones : {0.0f, 2.0f, -2.0f})
            for (int quality : {0, 2})
                for (float factor : {0.5f, 0.75f, 1.3328f, 2.0f, 4.0f})
                    cases.push_back({type, factor, quality, semitones});
    return cases;
}

std::string toneCaseName(const ::testing::TestParamInfo<ToneCase> &info)
{
    const ToneCase &c = info.param;
    return std::string(engineName(c.type)) + "_" + std::to_string(info.index);
}

class ToneThroughUnit : public ::testing::TestWithParam<ToneCase> {};

// A 440 Hz tone keeps its pitch (or moves by the semitones asked for) and its level at every
// speed, the right channel stays a radian ahead of the left (where the engine keeps the
// image), and the output is as long as the input times the ratio, give or take the latency.
TEST_P(ToneThroughUnit, KeepsPitchLevelStereoImageAndLength)
{
    const ToneCase c = GetParam();
    const int frames = kRate * 3 / 2 / kBlock * kBlock;
    const double amplitude = 0.5;
    const double rightPhase = 1.0;
    const Stretched r = stretch(c.type, sine(440.0, frames, amplitude, rightPhase),
                                {c.factor, c.semitones}, c.quality);
    const double pitch = std::pow(2.0, c.semitones / 12.0);
    const double lowest = lowestStretch(c.type, c.quality);
    ASSERT_GT(r.ratio, 0.0f);
    // The ratio is quantised to the hops (PvocMulti's top band: 71 frames at factor 4, pitch
    // -2).
    if (c.factor * pitch >= lowest)
        EXPECT_NEAR(r.ratio, c.factor, c.factor * 0.015);
    else // the hops cannot stretch by less than that before the resampling
        EXPECT_NEAR(r.ratio, lowest / pitch, 0.01);

    const double wantHz = 440.0 * pitch;
    const double tolerance = c.semitones == 0.0f ? 0.0005 : 0.001;
    const Steady st = steadyPart(r);
    ASSERT_GT(st.to, st.from + kRate / 4);
    std::vector<double> x[2];
    for (int ch = 0; ch < 2; ++ch) {
        x[ch] = channel(r.out, ch, st.from, st.to);
        const double hz = frequencyOf(x[ch]);
        const double levelDb = 20.0 * std::log10(rmsOf(x[ch]) / (amplitude / std::sqrt(2.0)));
        if (ch == 0)
            std::printf("%s factor %.4f quality %d pitch %+.0f: %.4f Hz (%+.4f %%), %+.2f dB",
                        engineName(c.type), c.factor, c.quality, c.semitones, hz,
                        (hz / wantHz - 1.0) * 100.0, levelDb);
        EXPECT_NEAR(hz, wantHz, wantHz * tolerance) << "channel " << ch;
        EXPECT_NEAR(levelDb, 0.0, levelToleranceDb(c.type, c.quality)) << "channel " << ch;
    }
    const double image = std::remainder(phaseAt(x[1], wantHz) - phaseAt(x[0], wantHz), 2 * kPi);
    EXPECT_NEAR(image, keptImage(c.type, rightPhase), imageToleranceRad(c.type, c.factor));

    const double expected = static_cast<double>(frames) * r.ratio;
    const double outFrames = static_cast<double>(r.out.size() / 2);
    std::printf(", image %.3f rad, %.0f out of %.0f (latency %d)\n", image, outFrames, expected,
                r.latency);
    EXPECT_LE(outFrames, expected);
    // The latencies reported are whole input frames and the resampling for the pitch may owe
    // a fraction of an output frame: allow one of each.
    EXPECT_GE(outFrames, expected - (r.latency + 1) * r.ratio - 1.0);
    // An engine that counts what it holds from what it fetched would pass the check above
    // without stretching; what is held stays a delay, not a share of the stream.
    EXPECT_LT(r.latency, kRate / 4);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ToneThroughUnit, ::testing::ValuesIn(toneCases()), toneCaseName);

struct PanCase {
    float factor;
    int loud; // the channel with the louder tone
};

class PannedThroughUnit : public ::testing::TestWithParam<PanCase> {};

// Below 3000 Hz both channels take the phase advance of the louder one, bin by bin. A loud
// 440 Hz tone in one channel and a quiet 446 Hz tone in the other share every bin there:
// the loud tone must keep its pitch. Taking the quieter channel's advance would move it
// towards 446 Hz by the share the stretch adds (a quarter at 75 %, a half at 50 %).
TEST_P(PannedThroughUnit, TheLouderChannelKeepsItsPitch)
{
    const PanCase c = GetParam();
    const int frames = kRate * 3 / 2 / kBlock * kBlock;
    const Stereo loud = sine(440.0, frames, 0.5);
    const Stereo quiet = sine(446.0, frames, 0.1);
    Stereo in(loud.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<int>(i % 2) == c.loud ? loud[i] : quiet[i];
    const Stretched r = stretch(kPvocMulti, in, {c.factor}, 2);
    const Steady st = steadyPart(r);
    const double hz = frequencyOf(channel(r.out, c.loud, st.from, st.to));
    std::printf("factor %.4f, loud channel %d: %.4f Hz\n", c.factor, c.loud, hz);
    EXPECT_NEAR(hz, 440.0, 440.0 * 0.0005);
}

INSTANTIATE_TEST_SUITE_P(Levels, PannedThroughUnit,
                         ::testing::Values(PanCase{1.3328f, 0}, PanCase{1.3328f, 1},
                                           PanCase{2.0f, 0}, PanCase{2.0f, 1}));

struct ImageCase {
    double hz;
    float factor;
    int quality;
};

class ImageThroughUnit : public ::testing::TestWithParam<ImageCase> {};

// The stereo image of partials up to 3 kHz survives: a tone with the right channel a radian
// ahead of the left keeps its radian, also between 1.5 and 3 kHz.
TEST_P(ImageThroughUnit, ARadianAheadStaysARadianAhead)
{
    const ImageCase c = GetParam();
    const int frames = kRate * 3 / 2 / kBlock * kBlock;
    const Stretched r = stretch(kPvocMulti, sine(c.hz, frames, 0.5, 1.0), {c.factor}, c.quality);
    const Steady st = steadyPart(r);
    const std::vector<double> left = channel(r.out, 0, st.from, st.to);
    const std::vector<double> right = channel(r.out, 1, st.from, st.to);
    const double image = std::remainder(phaseAt(right, c.hz) - phaseAt(left, c.hz), 2 * kPi);
    std::printf("%.0f Hz factor %.4f quality %d: image %.3f rad\n", c.hz, c.factor, c.quality,
                image);
    EXPECT_NEAR(image, 1.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Tones, ImageThroughUnit,
                         ::testing::Values(ImageCase{2000.0, 1.3328f, 2},
                                           ImageCase{2000.0, 2.0f, 2}, ImageCase{2000.0, 0.75f, 0},
                                           ImageCase{2800.0, 1.3328f, 0},
                                           ImageCase{1700.0, 2.0f, 1}));

// Energy centre, in frames of x, of the part of x[start .. start + size) between f1 and f2 Hz
// (a zero-phase band-pass with smooth edges).
double bandCentre(const std::vector<double> &x, long long start, int size, double f1, double f2)
{
    std::vector<float> buf(static_cast<size_t>(size) + 2, 0.0f);
    for (int i = 0; i < size; ++i) {
        const long long j = start + i;
        buf[i] = j >= 0 && j < static_cast<long long>(x.size()) ? static_cast<float>(x[j]) : 0.0f;
    }
    RealFft fft(true);
    fft.FftForward(buf.data(), size);
    for (int k = 0; k <= size / 2; ++k) {
        const double f = static_cast<double>(k) * kRate / size;
        double w = 0.0;
        if (f > f1 && f < f2) {
            const double s = std::sin(kPi * (f - f1) / (f2 - f1));
            w = s * s;
        }
        buf[2 * k] *= static_cast<float>(w);
        buf[2 * k + 1] *= static_cast<float>(w);
    }
    fft.FftInverse(buf.data(), size);
    double sum = 0.0;
    double moment = 0.0;
    for (int i = 0; i < size; ++i) {
        const double e = static_cast<double>(buf[i]) * buf[i];
        sum += e;
        moment += e * i;
    }
    return sum > 0.0 ? start + moment / sum : -1.0;
}

struct Band {
    double lo;
    double hi;
};

// Pass bands well inside each engine band, by quality (edges 1000 Hz; 689 and 2369 Hz;
// 700, 2400 and 8000 Hz).
std::vector<Band> bandsOf(int quality)
{
    if (quality == 0)
        return {{200, 800}, {2000, 12000}};
    if (quality == 1)
        return {{150, 550}, {900, 2000}, {3500, 12000}};
    return {{150, 550}, {900, 2000}, {3000, 7000}, {9500, 18000}};
}

float ratioFor(int type, float factor, int quality)
{
    DVDSlowDown unit(type, quality);
    unit.Init(1, kRate, 16, 2, factor, 0.0f);
    return unit.CurrentRatio();
}

// Clicks spread evenly over the hop grid of PvocMulti's band 0, from `first` on: one click
// moves with its place in each band's frame grid (up to a quarter of band 0's frame when the
// analysis hop is the whole frame), so the measures below take the mean over the grid. At
// 48 kHz that hop (2048 / ratio) is a whole multiple of every engine's analysis hop.
struct ClickTrain {
    std::vector<long long> at;
    int frames;
};

ClickTrain clickTrain(float ratio, long long first)
{
    constexpr int kClicks = 64;
    const int hop = static_cast<int>(std::lround(2048.0 / ratio)); // Hs[0] is 2048 at 48 kHz
    const int spacing = static_cast<int>(std::lround(14000.0 / hop)) * hop + hop / kClicks;
    ClickTrain train;
    for (int k = 1; k <= kClicks; ++k)
        train.at.push_back(first + static_cast<long long>(k) * spacing);
    train.frames = static_cast<int>((train.at.back() + spacing) / kBlock * kBlock);
    return train;
}

Stereo clicksOf(const ClickTrain &train)
{
    Stereo in(2 * static_cast<size_t>(train.frames), 0.0f);
    for (long long t : train.at)
        in[2 * t] = in[2 * t + 1] = 0.9f;
    return in;
}

// Means over the clicks, in ms of output time: how far band 0's energy centre lies from the
// place the unit's latency gives, and how far each band's lies from band 0's.
struct ClickTiming {
    double place = 0.0;
    std::vector<double> skew;
    std::vector<double> worst; // the largest single-click value of each
    int measured = 0;
};

ClickTiming timeClicks(const Stretched &r, const ClickTrain &train, int quality)
{
    const std::vector<double> left = channel(r.out, 0, 0, r.out.size() / 2);
    const int window = r.ratio < 1.0f ? 8192 : (r.ratio < 3.0f ? 16384 : 32768);
    const std::vector<Band> bands = bandsOf(quality);
    ClickTiming timing;
    timing.skew.assign(bands.size(), 0.0);
    timing.worst.assign(bands.size(), 0.0);
    const double toMs = 1000.0 / kRate;
    for (long long t : train.at) {
        // The output front after a block shows the input the latency before that block's end.
        const Mark &m = r.marks[static_cast<size_t>(t / kBlock)];
        const double expected = m.out + r.ratio * (t - (m.in - m.latency));
        const long long start = static_cast<long long>(expected) - window / 2;
        if (start + window > static_cast<long long>(left.size()))
            break;
        const double centre0 = bandCentre(left, start, window, bands[0].lo, bands[0].hi);
        timing.place += (centre0 - expected) * toMs;
        timing.worst[0] = std::max(timing.worst[0], std::fabs(centre0 - expected) * toMs);
        for (size_t b = 1; b < bands.size(); ++b) {
            const double d =
                (bandCentre(left, start, window, bands[b].lo, bands[b].hi) - centre0) * toMs;
            timing.skew[b] += d;
            timing.worst[b] = std::max(timing.worst[b], std::fabs(d));
        }
        ++timing.measured;
    }
    if (timing.measured > 0) {
        timing.place /= timing.measured;
        for (double &d : timing.skew)
            d /= timing.measured;
    }
    return timing;
}

struct ClickCase {
    int type;
    float factor;
    int quality;
};

class ClicksThroughUnit : public ::testing::TestWithParam<ClickCase> {};

// Clicks come out of every band at the same moment and at the place the unit's latency gives
// for them: within 2 ms of output time (more where the tolerances above say), on the mean over
// the hop grid. The bands are
// PvocMulti's; an engine with one frame size must keep them together all the same.
TEST_P(ClicksThroughUnit, BandsStayAlignedAndLatencyHolds)
{
    const ClickCase c = GetParam();
    const ClickTrain train = clickTrain(ratioFor(c.type, c.factor, c.quality), 0);
    const Stretched r = stretch(c.type, clicksOf(train), {c.factor}, c.quality);
    const ClickTiming timing = timeClicks(r, train, c.quality);
    ASSERT_GE(timing.measured, static_cast<int>(train.at.size()) - 2);
    std::printf("%s factor %.4f quality %d: band 0 %+.2f ms from its place (one click up to "
                "%.1f ms);",
                engineName(c.type), c.factor, c.quality, timing.place, timing.worst[0]);
    EXPECT_NEAR(timing.place, 0.0, clickToleranceMs(c.type, c.factor));
    for (size_t b = 1; b < timing.skew.size(); ++b) {
        std::printf(" band %zu %+.2f ms (%.1f)", b, timing.skew[b], timing.worst[b]);
        EXPECT_NEAR(timing.skew[b], 0.0, bandSkewToleranceMs(c.type, c.factor)) << "band " << b;
    }
    std::printf("\n");
}

std::vector<ClickCase> clickCases()
{
    struct At {
        float factor;
        int quality;
    };
    const At speeds[] = {
        {0.5f, 0}, {0.75f, 0},   {1.0f, 0}, {1.3328f, 0}, {2.0f, 0}, {4.0f, 0},
        {0.5f, 1}, {1.3328f, 1}, {2.0f, 1}, {4.0f, 1},    {0.5f, 2}, {0.75f, 2},
        {1.0f, 2}, {1.3328f, 2}, {2.0f, 2}, {4.0f, 2},
    };
    std::vector<ClickCase> cases;
    for (int type : kSignalEngines)
        for (const At &s : speeds)
            cases.push_back({type, s.factor, s.quality});
    return cases;
}

std::string clickCaseName(const ::testing::TestParamInfo<ClickCase> &info)
{
    return std::string(engineName(info.param.type)) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Factors, ClicksThroughUnit, ::testing::ValuesIn(clickCases()),
                         clickCaseName);

// A live change of speed keeps the bands together: they consume and produce the same
// amounts per step at every ratio, so the frame centres stay on each other.
TEST(PvocMultiLive, BandsStayAlignedAfterALiveSpeedChange)
{
    const int lead = kRate / kBlock * kBlock; // one second at 1.3328 first
    const ClickTrain train = clickTrain(ratioFor(kPvocMulti, 2.0f, 2), lead);
    Speed speed{1.3328f};
    speed.changeAt = lead;
    speed.changeFactor = 2.0f;
    const Stretched r = stretch(kPvocMulti, clicksOf(train), speed, 2);
    EXPECT_FLOAT_EQ(r.ratio, ratioFor(kPvocMulti, 2.0f, 2));
    const ClickTiming timing = timeClicks(r, train, 2);
    ASSERT_GE(timing.measured, static_cast<int>(train.at.size()) - 2);
    EXPECT_NEAR(timing.place, 0.0, 2.0);
    for (size_t b = 1; b < timing.skew.size(); ++b)
        EXPECT_NEAR(timing.skew[b], 0.0, 2.0) << "band " << b;
}

// The equaliser works on the magnitudes of every band: halving every band gain takes 6 dB off
// tones in each of the four bands.
TEST(PvocMultiEq, ActsInEveryBand)
{
    const double tones[] = {440.0, 1500.0, 5000.0, 12000.0};
    const int frames = kRate / kBlock * kBlock;
    Stereo in(2 * static_cast<size_t>(frames), 0.0f);
    for (double hz : tones) {
        const Stereo s = sine(hz, frames, 0.2);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] += s[i];
    }
    const float half[7] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    const Stretched flat = stretch(kPvocMulti, in, {1.3328f}, 2);
    const Stretched shaped = stretch(kPvocMulti, in, {1.3328f}, 2, half);
    const Steady st = steadyPart(flat);
    const std::vector<double> a = channel(flat.out, 0, st.from, st.to);
    const std::vector<double> b = channel(shaped.out, 0, st.from, st.to);
    for (double hz : tones) {
        const double levelDb = 20.0 * std::log10(amplitudeAt(a, hz) / 0.2);
        EXPECT_NEAR(levelDb, 0.0, 1.5) << hz << " Hz";
        EXPECT_NEAR(20.0 * std::log10(amplitudeAt(b, hz) / amplitudeAt(a, hz)), -6.02, 0.3)
            << hz << " Hz";
    }
}

// PvocTransPre's equaliser follows the spectral curve on the stretched sound: band 4 at gain
// 2 raises a 1 kHz tone by about 6 dB and leaves tones far from 1 kHz alone.
TEST(PvocTransPreEq, BandFourAtGainTwoRaisesOneKilohertzOnly)
{
    struct Tone {
        double hz;
        double gainDb;
    };
    const Tone tones[] = {{250.0, 0.0}, {1000.0, 6.0}, {4000.0, 0.0}, {10000.0, 0.0}};
    const int frames = kRate / kBlock * kBlock;
    Stereo in(2 * static_cast<size_t>(frames), 0.0f);
    for (const Tone &t : tones) {
        const Stereo s = sine(t.hz, frames, 0.05);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] += s[i];
    }
    const float gains[7] = {1, 1, 1, 2, 1, 1, 1};
    const Stretched flat = stretch(kPvocTransPre, in, {1.3328f}, 2);
    const Stretched shaped = stretch(kPvocTransPre, in, {1.3328f}, 2, gains);
    const Steady st = steadyPart(flat);
    for (const Tone &t : tones) {
        const double a = amplitudeAt(channel(flat.out, 0, st.from, st.to), t.hz);
        const double b = amplitudeAt(channel(shaped.out, 0, st.from, st.to), t.hz);
        EXPECT_NEAR(20.0 * std::log10(a / 0.05), 0.0, 0.5) << t.hz << " Hz";
        EXPECT_NEAR(20.0 * std::log10(b / a), t.gainDb, 0.5) << t.hz << " Hz";
    }
}

// --- The engine on its own ----------------------------------------------------------------

struct GeometryCase {
    int rate;
    int quality;
    float factor;
    float semitones;
    std::vector<int> sizes; // band 0 first
    int topAnalysisHop;
    int topSynthesisHop;
    float ratio; // CurrentRatio
};

class PvocMultiGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PvocMultiGeometry, SizesHopsRatioAndLatency)
{
    const GeometryCase g = GetParam();
    auto e = std::make_unique<PvocMulti>();
    e->InitFull(engineParams(g.rate, g.quality, g.factor, g.semitones));
    ASSERT_EQ(e->bands(), static_cast<int>(g.sizes.size()));
    const int top = e->bands() - 1;
    for (int b = 0; b <= top; ++b) {
        EXPECT_EQ(e->bandFftSize(b), g.sizes[b]) << "band " << b;
        EXPECT_EQ(e->bandAnalysisHop(b), g.topAnalysisHop << (top - b)) << "band " << b;
        EXPECT_EQ(e->bandSynthesisHop(b), g.topSynthesisHop << (top - b)) << "band " << b;
        EXPECT_EQ(e->bandLag(b), (g.sizes[0] - g.sizes[b]) / 2) << "band " << b;
    }
    EXPECT_NEAR(e->CurrentRatio(), g.ratio, 1e-5);
    EXPECT_EQ(e->Latency(), g.sizes[0] / 2);
    EXPECT_EQ(e->HopBytes(), (g.topAnalysisHop << top) * 4);
}

const GeometryCase kGeometry[] = {
    {44100, 0, 1.0f, 0.0f, {4096, 2048}, 1024, 1024, 1.0f},
    {48000, 2, 1.0f, 0.0f, {4096, 2048, 1024, 512}, 256, 256, 1.0f},
    {48000, 1, 1.0f, 0.0f, {4096, 2048, 1024}, 512, 512, 1.0f},
    {22050, 2, 1.0f, 0.0f, {2048, 1024, 512, 256}, 128, 128, 1.0f},
    {16000, 2, 1.0f, 0.0f, {1024, 512, 256, 128}, 64, 64, 1.0f},
    // 75 % speed: trunc(2048 / 2.6666) = 768.
    {44100, 0, 1.3333f, 0.0f, {4096, 2048}, 768, 1024, 1024.0f / 768.0f},
    // Below 0.5 the hop stops at the frame: ratio 0.5, which a lower pitch then raises.
    {48000, 0, 0.5f, 0.0f, {4096, 2048}, 2048, 1024, 0.5f},
    {48000, 0, 0.5f, -2.0f, {4096, 2048}, 2048, 1024, 0.5f / 0.8908987f},
    // Factor 4 an octave up: ratio 8, hop N/16 even for the smallest top band.
    {16000, 2, 4.0f, 12.0f, {1024, 512, 256, 128}, 8, 64, 4.0f},
};

INSTANTIATE_TEST_SUITE_P(Cases, PvocMultiGeometry, ::testing::ValuesIn(kGeometry));

TEST(PvocMultiEngine, InputShorterThanAHopComesBackAsLeftover)
{
    auto e = std::make_unique<PvocMulti>();
    e->InitFull(engineParams(48000, 0, 1.0f));
    const int hopBytes = e->HopBytes();
    ASSERT_EQ(hopBytes, 2048 * 4);
    std::vector<uint8_t> src(static_cast<size_t>(hopBytes) - 4);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> dest(65536);
    std::vector<uint8_t> leftover(src.size(), 0);
    int left = -1;
    EXPECT_EQ(e->Process(dest.data(), static_cast<int>(dest.size()), src.data(),
                         static_cast<int>(src.size()), &left, leftover.data()),
              0);
    EXPECT_EQ(left, static_cast<int>(src.size()));
    EXPECT_EQ(leftover, src);
}

// A step whose output does not fit is refused with the message; what was written stays,
// and the engine carries on with the next call.
TEST(PvocMultiEngine, TooSmallDestinationAnswersWhatWasWritten)
{
    auto e = std::make_unique<PvocMulti>();
    e->InitFull(engineParams(48000, 0, 1.0f));
    const int hop = 2048;
    std::vector<int16_t> src(2 * 8 * hop, 1000);
    std::vector<uint8_t> dest(4 * 4 * hop);
    std::vector<uint8_t> leftover(src.size() * 2);
    int left = -1;
    // The first step's output is dropped at start-up; the second writes 2048 frames; the third
    // needs room for 2048 more than a capacity of 3000 frames holds.
    testing::internal::CaptureStdout();
    const int written =
        e->Process(dest.data(), 3000 * 4, src.data(), 4 * hop * 4, &left, leftover.data());
    const std::string message = testing::internal::GetCapturedStdout();
    EXPECT_EQ(written, hop * 4);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(message, "PvocMulti::Process() dest buffer too small 12000\n");
    EXPECT_EQ(e->Process(dest.data(), static_cast<int>(dest.size()), src.data(), 2 * hop * 4, &left,
                         leftover.data()),
              2 * hop * 4);
}

TEST(PvocMultiEngine, MonoToneKeepsItsPitch)
{
    DVDSlowDown unit(kPvocMulti, 1);
    ASSERT_TRUE(unit.Init(1, kRate, 16, 1, 1.3328f, 0.0f));
    const int frames = kRate / kBlock * kBlock;
    std::vector<int16_t> in(frames);
    for (int i = 0; i < frames; ++i)
        in[i] = FloatToS16(static_cast<float>(0.5 * std::sin(2.0 * kPi * 440.0 * i / kRate)));
    std::vector<int16_t> out(kOutCapacity / 2);
    std::vector<double> x;
    for (int start = 0; start < frames; start += kBlock) {
        int outFrames = 0;
        unit.ProcessSamples(in.data() + start, kBlock, out.data(), kOutCapacity, &outFrames);
        for (int i = 0; i < outFrames; ++i)
            x.push_back(S16ToFloat(out[i]));
    }
    ASSERT_GT(x.size(), static_cast<size_t>(kRate / 2));
    x.erase(x.begin(), x.begin() + kRate / 4);
    EXPECT_NEAR(frequencyOf(x), 440.0, 0.22);
    EXPECT_NEAR(20.0 * std::log10(rmsOf(x) / (0.5 / std::sqrt(2.0))), 0.0, 1.5);
}

// The clock, the audio rate and the timestamps run by CurrentRatio, so over a long run the
// frames out must add up to the frames in times that ratio, less what the unit holds back
// (its latency), within one step of the engine; and they must not drift apart: rounding
// each step's resampled length down made a minute at a shifted pitch over 1000 frames
// short.
TEST(PvocMultiLength, AMinuteAtAShiftedPitchFollowsTheReportedRatio)
{
    const int frames = 60 * kRate / kBlock * kBlock;
    const Speed speed{1.3328f, -2.0f};
    const Stretched r = stretch(kPvocMulti, sine(440.0, frames, 0.3), speed, 2);
    const double ratio = r.ratio;
    auto engine = std::make_unique<PvocMulti>();
    engine->InitFull(engineParams(kRate, 2, speed.factor, speed.semitones));
    ASSERT_FLOAT_EQ(engine->CurrentRatio(), r.ratio);
    const double step = engine->bandAnalysisHop(0) * ratio; // output frames per step

    auto offset = [&](const Mark &m) { return m.out - (m.in - m.latency) * ratio; };
    const Mark &settled = r.marks[5 * kRate / kBlock];
    double worst = 0.0;
    for (const Mark &m : r.marks)
        if (m.in > settled.in)
            worst = std::max(worst, std::fabs(offset(m)));
    const double drift = offset(r.marks.back()) - offset(settled);
    std::printf("ratio %.7f: at most %.1f frames off, %.1f frames of drift over 55 s\n", ratio,
                worst, drift);
    EXPECT_LE(worst, step);
    EXPECT_NEAR(drift, 0.0, 8.0);
}

} // namespace
