// The peak-tracking engine on its own: its geometry, its reproduction of the input at factor
// 1, and a full Init that leaves nothing of what went before.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engines/PvocNew.h"
#include "EngineParams.h"

namespace {

struct GeometryCase {
    int rate;
    int quality;
    float factor;
    float semitones;
    int n;
    int ha;
    int hs;
    float ratio; // CurrentRatio
    int latency;
};

class PvocNewGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PvocNewGeometry, SizesHopsRatioAndLatency)
{
    const GeometryCase g = GetParam();
    auto e = std::make_unique<PvocNew>();
    e->InitFull(engineParams(g.rate, g.quality, g.factor, g.semitones, 2, 1));
    EXPECT_EQ(e->fftSize(), g.n);
    EXPECT_EQ(e->analysisHop(), g.ha);
    EXPECT_EQ(e->synthesisHop(), g.hs);
    EXPECT_NEAR(e->CurrentRatio(), g.ratio, 1e-5);
    EXPECT_EQ(e->Latency(), g.latency);
    EXPECT_EQ(e->HopBytes(), g.ha * 4);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

const GeometryCase kGeometry[] = {
    // Factor 1: the frame centre leaves N - Ha = 3072 frames later.
    {44100, 2, 1.0f, 0.0f, 4096, 1024, 1024, 1.0f, 3072},
    {48000, 2, 2.0f, 0.0f, 4096, 512, 1024, 2.0f, 2048 + 512},
    {48000, 1, 1.3328f, 0.0f, 4096, 1024, 1365, 1365.0f / 1024.0f, 2048 + 512},
    // Half the time an octave down at overlap 2: the hop stops at the frame, ratio 1.
    {48000, 0, 0.5f, -12.0f, 4096, 4096, 2048, 1.0f, 2048},
    // An octave up at factor 1: stretch 2, each hop resampled to half.
    {44100, 2, 1.0f, 12.0f, 4096, 512, 1024, 1.0f, 2048 + 512},
    {22050, 1, 1.0f, 0.0f, 2048, 682, 682, 1.0f, 1024 + 341},
    {16000, 0, 1.0f, 0.0f, 1024, 512, 512, 1.0f, 512},
    // Ratios no one should send play at 1 or keep at least a frame per hop.
    {48000, 2, kNaN, 0.0f, 4096, 1024, 1024, 1.0f, 3072},
    {48000, 2, 0.0f, 0.0f, 4096, 1024, 1024, 1.0f, 3072},
    {48000, 2, 1.0e6f, 0.0f, 4096, 1, 1024, 1024.0f, 2048 + 1},
    {48000, 2, 1.0f, kNaN, 4096, 1024, 1024, 1.0f, 3072},
};

INSTANTIATE_TEST_SUITE_P(Cases, PvocNewGeometry, ::testing::ValuesIn(kGeometry));

// Interleaved 16-bit stereo: tones and noise, different in each channel.
std::vector<int16_t> music(int frames)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    std::vector<int16_t> s(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        const double l =
            0.3 * std::sin(2 * M_PI * 220.0 * t) + 0.2 * std::sin(2 * M_PI * 3150.0 * t);
        const double r = 0.25 * std::sin(2 * M_PI * 660.0 * t + 1.0);
        s[2 * i] = static_cast<int16_t>(std::lround(32767 * (l + noise(gen))));
        s[2 * i + 1] = static_cast<int16_t>(std::lround(32767 * (r + noise(gen))));
    }
    return s;
}

// Runs src through e in blocks of 1000 frames; answers the interleaved output.
std::vector<int16_t> run(PvocBase &e, const std::vector<int16_t> &src)
{
    std::vector<int16_t> out;
    std::vector<int16_t> buf(200000);
    std::vector<int16_t> work;
    std::vector<int16_t> leftover(src.size());
    int left = 0;
    for (size_t at = 0; at < src.size(); at += 2000) {
        const size_t take = std::min<size_t>(2000, src.size() - at);
        work.assign(leftover.begin(), leftover.begin() + left / 2);
        work.insert(work.end(), src.begin() + at, src.begin() + at + take);
        const int bytes = e.Process(buf.data(), static_cast<int>(buf.size() * 2), work.data(),
                                    static_cast<int>(work.size() * 2), &left, leftover.data());
        out.insert(out.end(), buf.begin(), buf.begin() + bytes / 2);
    }
    return out;
}

// At factor 1 the output phases are the analysis phases and the windows add up to 1.
TEST(PvocNew, FactorOneGivesTheInputBackDelayedByItsLatency)
{
    auto e = std::make_unique<PvocNew>();
    e->InitFull(engineParams(44100, 2, 1.0f, 0.0f, 2, 1));
    ASSERT_EQ(e->Latency(), 3072);
    const std::vector<int16_t> in = music(44100);
    const std::vector<int16_t> out = run(*e, in);
    ASSERT_GT(out.size(), in.size() - 2 * 2048);
    int worst = 0;
    for (size_t i = 2 * 3072; i < out.size(); ++i)
        worst = std::max(worst, std::abs(out[i] - in[i - 2 * 3072]));
    EXPECT_LE(worst, 3);
}

// A full Init at a smaller size leaves nothing of the larger frames: the engine then plays
// as a new one does.
TEST(PvocNew, AFullInitLeavesNothingOfWhatWentBefore)
{
    const std::vector<int16_t> in = music(30000);
    auto used = std::make_unique<PvocNew>();
    used->InitFull(engineParams(48000, 1, 0.8f, 0.0f, 2, 1));
    run(*used, in);
    used->InitFull(engineParams(22050, 1, 1.3328f, 0.0f, 2, 1));
    auto fresh = std::make_unique<PvocNew>();
    fresh->InitFull(engineParams(22050, 1, 1.3328f, 0.0f, 2, 1));
    EXPECT_EQ(run(*used, in), run(*fresh, in));
}

// Feeds an engine in calls of 1000 frames, carrying the leftover into the next call, and
// keeps the interleaved output and how many input frames the engine has taken.
struct Feeder {
    explicit Feeder(PvocBase &e) : engine(e) {}

    PvocBase &engine;
    std::vector<int16_t> out;
    std::vector<int16_t> leftover = std::vector<int16_t>(2 * 10000);
    int left = 0;
    long long taken = 0;

    void feed(const std::vector<int16_t> &src, size_t fromFrame, size_t toFrame)
    {
        std::vector<int16_t> buf(200000);
        std::vector<int16_t> work;
        for (size_t at = fromFrame; at < toFrame; at += 1000) {
            const size_t take = std::min<size_t>(1000, toFrame - at);
            work.assign(leftover.begin(), leftover.begin() + left / 2);
            work.insert(work.end(), src.begin() + 2 * at, src.begin() + 2 * (at + take));
            const int bytes =
                engine.Process(buf.data(), static_cast<int>(buf.size() * 2), work.data(),
                               static_cast<int>(work.size() * 2), &left, leftover.data());
            taken += static_cast<long long>(work.size() / 2) - left / 4;
            out.insert(out.end(), buf.begin(), buf.begin() + bytes / 2);
        }
    }
};

// The record the unit hands an engine for a live change of speed.
PvocInitParams liveParams(int rate, int quality, float factor)
{
    PvocInitParams p = engineParams(rate, quality, factor, 0.0f, 2, 1);
    p.reinit = 0;
    p.unityTime = factor == 1.0f ? 1 : 0;
    return p;
}

std::vector<int16_t> steadyTone(int frames)
{
    std::vector<int16_t> s(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double w = 2 * M_PI * 440.0 * i / 44100.0;
        s[2 * i] = static_cast<int16_t>(std::lround(13000 * std::sin(w)));
        s[2 * i + 1] = static_cast<int16_t>(std::lround(13000 * std::sin(w + 1.0)));
    }
    return s;
}

// RMS (dB) of the left channel over output frames [from, from + 1024).
double levelDb(const std::vector<int16_t> &out, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < from + 1024; ++i)
        sum += static_cast<double>(out[2 * i]) * out[2 * i];
    return 10.0 * std::log10(sum / 1024.0 + 1e-9);
}

struct SpeedChange {
    float from;
    float to;
    int quality;
};

class PvocNewLiveChange : public ::testing::TestWithParam<SpeedChange> {};

// A live change of speed keeps the signal history and the running phases: a steady tone goes
// on at its level through the change, with no gap while frames refill and no beat where
// restarted phases meet the old ones.
TEST_P(PvocNewLiveChange, ASteadyToneGoesOnThroughTheChange)
{
    const SpeedChange c = GetParam();
    const std::vector<int16_t> in = steadyTone(44100 * 2);
    auto e = std::make_unique<PvocNew>();
    e->InitFull(engineParams(44100, c.quality, c.from, 0.0f, 2, 1));
    Feeder f(*e);
    f.feed(in, 0, 44100);
    const size_t changeAt = f.out.size() / 2;
    e->Update(liveParams(44100, c.quality, c.to));
    f.feed(in, 44100, 2 * 44100);
    ASSERT_NEAR(e->CurrentRatio(), c.to, 0.02f);
    ASSERT_GT(f.out.size() / 2, changeAt + 4 * 4096);

    const double steady = levelDb(f.out, changeAt - 8192);
    double low = steady;
    double high = steady;
    for (size_t at = changeAt - 4096; at < changeAt + 3 * 4096; at += 256) {
        low = std::min(low, levelDb(f.out, at));
        high = std::max(high, levelDb(f.out, at));
    }
    EXPECT_GT(low, steady - 1.0);
    EXPECT_LT(high, steady + 1.0);
}

INSTANTIATE_TEST_SUITE_P(Changes, PvocNewLiveChange,
                         ::testing::Values(SpeedChange{1.3328f, 1.5f, 2},
                                           SpeedChange{0.8f, 1.2f, 1},
                                           SpeedChange{1.5f, 0.75f, 2}));

class PvocNewReturnToOne : public ::testing::TestWithParam<SpeedChange> {};

// A live return to factor 1 restarts the output phases from the analysis phases: once the
// stretched frames have left the accumulator the input comes back as it went in (as after a
// full Init), at the delay that the frames taken and given so far set. (Quality 2: its hop
// is a whole quarter of the frame, where the windows add up exactly.)
TEST_P(PvocNewReturnToOne, GivesTheInputBackAfterTheOldFrames)
{
    const SpeedChange c = GetParam();
    const std::vector<int16_t> in = music(44100 * 2);
    auto e = std::make_unique<PvocNew>();
    e->InitFull(engineParams(44100, c.quality, c.from, 0.0f, 2, 1));
    Feeder f(*e);
    f.feed(in, 0, 44100);
    const long long shift = static_cast<long long>(f.out.size() / 2) - f.taken;
    e->Update(liveParams(44100, c.quality, 1.0f));
    f.feed(in, 44100, 2 * 44100);
    ASSERT_EQ(e->CurrentRatio(), 1.0f);
    const long long lag = e->Latency(); // at factor 1

    // Output frame o shows input frame o - shift - lag.
    const size_t from = f.out.size() / 2 - 30000;
    int worst = 0;
    for (size_t o = from; o < f.out.size() / 2; ++o) {
        const long long i = static_cast<long long>(o) - shift - lag;
        for (int ch = 0; ch < 2; ++ch)
            worst = std::max(worst, std::abs(f.out[2 * o + ch] - in[2 * i + ch]));
    }
    EXPECT_LE(worst, 3);
}

INSTANTIATE_TEST_SUITE_P(Changes, PvocNewReturnToOne,
                         ::testing::Values(SpeedChange{1.3328f, 1.0f, 2},
                                           SpeedChange{0.8f, 1.0f, 2}, SpeedChange{2.0f, 1.0f, 2}));

struct SmallDestination {
    int capacityBytes;
    int hops; // whole hops of output that fit
};

class PvocNewSmallDestination : public ::testing::TestWithParam<SmallDestination> {};

// Output that does not fit ends the call with the message and what was written before: 0
// when not even the first hop fits.
TEST_P(PvocNewSmallDestination, GivesTheMessageAndWhatWasWritten)
{
    const SmallDestination c = GetParam();
    auto e = std::make_unique<PvocNew>();
    e->InitFull(engineParams(44100, 2, 1.0f, 0.0f, 2, 1));
    const int hs = e->synthesisHop();
    const std::vector<int16_t> in = music(3 * e->analysisHop());
    std::vector<int16_t> dest(2 * 4 * static_cast<size_t>(hs) + 16, 0);
    std::vector<int16_t> leftover(in.size());
    int left = -1;
    testing::internal::CaptureStdout();
    const int bytes = e->Process(dest.data(), c.capacityBytes, in.data(),
                                 static_cast<int>(in.size() * 2), &left, leftover.data());
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(bytes, c.hops * hs * 4);
    if (c.hops < 3)
        EXPECT_EQ(said, "PvocNew::Process() dest buffer too small " +
                            std::to_string(c.capacityBytes) + "\n");
    else
        EXPECT_EQ(said, "");
    // Nothing is written beyond what the call answers.
    for (size_t i = static_cast<size_t>(bytes / 2); i < dest.size(); ++i)
        ASSERT_EQ(dest[i], 0) << i;
}

INSTANTIATE_TEST_SUITE_P(Capacities, PvocNewSmallDestination,
                         ::testing::Values(SmallDestination{0, 0},
                                           SmallDestination{4 * 1024 - 4, 0},
                                           SmallDestination{4 * 2048 - 1, 1},
                                           SmallDestination{4 * 3072, 3}));

} // namespace
