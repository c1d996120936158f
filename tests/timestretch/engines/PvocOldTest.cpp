// The oscillator-phase engine on its own: its geometry and start-up, its phase reset rules,
// a live return to factor 1 that restarts it cleanly, and hours-long running times.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engines/DVDSlowDown.h"
#include "engines/EngineFactory.h"
#include "engines/PvocOld.h"
#include "EngineParams.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct GeometryCase {
    int rate;
    int quality;
    float factor;
    int n;
    int d;
    int i;
    int latency;
    int firstHop; // frames the first hop reads after a reset
};

class PvocOldGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PvocOldGeometry, SizesHopsRatioAndLatency)
{
    const GeometryCase g = GetParam();
    auto e = std::make_unique<PvocOld>();
    e->InitFull(engineParams(g.rate, g.quality, g.factor));
    EXPECT_EQ(e->fftSize(), g.n);
    EXPECT_EQ(e->analysisHop(), g.d);
    EXPECT_EQ(e->synthesisHop(), g.i);
    EXPECT_FLOAT_EQ(e->CurrentRatio(), static_cast<float>(g.i) / static_cast<float>(g.d));
    EXPECT_EQ(e->Latency(), g.latency);
    EXPECT_EQ(e->HopBytes(), g.firstHop * 4);
}

const GeometryCase kGeometry[] = {
    // Output time 0 leaves with the eighth hop, after 4096 input frames.
    {44100, 2, 1.0f, 2048, 512, 512, 4096, 512},
    {44100, 2, 1.05f, 2048, 487, 511, 2048 + 1951, 100},
    {48000, 0, 2.0f, 2048, 512, 1024, 2048 + 1024, 512},
    {22050, 1, 1.0f, 1024, 341, 341, 2048, 1},
    {16000, 2, 1.0f, 512, 128, 128, 1024, 128},
    // Ratios no one should send play at 1 or keep the hops within a frame.
    {48000, 2, std::numeric_limits<float>::quiet_NaN(), 2048, 512, 512, 4096, 512},
    {48000, 2, 0.0f, 2048, 512, 512, 4096, 512},
    {48000, 2, 1.0e6f, 2048, 1, 2048, 2048 + 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, PvocOldGeometry, ::testing::ValuesIn(kGeometry));

// Phases start random in [-2 pi, 0], the same in both channels, for a stretch near 1 but not
// 1; at 0 otherwise.
TEST(PvocOld, PhasesStartRandomOnlyNearFactorOne)
{
    struct Case {
        float factor;
        bool random;
    } cases[] = {{1.05f, true}, {0.95f, true}, {1.0f, false}, {1.2f, false}, {0.5f, false}};
    for (const Case &c : cases) {
        auto e = std::make_unique<PvocOld>();
        e->InitFull(engineParams(44100, 2, c.factor));
        int nonZero = 0;
        for (int b = 0; b <= 1024; ++b) {
            for (int ch = 0; ch < 2; ++ch) {
                for (float v : {e->lastPhaseIn(ch, b), e->lastPhaseOut(ch, b)}) {
                    ASSERT_GE(v, -kTwoPi - 1e-5) << c.factor;
                    ASSERT_LE(v, 0.0f) << c.factor;
                    nonZero += v != 0.0f;
                }
            }
            EXPECT_EQ(e->lastPhaseIn(0, b), e->lastPhaseIn(1, b));
            EXPECT_EQ(e->lastPhaseOut(0, b), e->lastPhaseOut(1, b));
        }
        if (c.random)
            EXPECT_GT(nonZero, 4 * 1000) << c.factor;
        else
            EXPECT_EQ(nonZero, 0) << c.factor;
    }
}

// The output phases accumulate each bin's frequency deviation hop after hop; they are kept
// within a turn (rate / I in their units), where a float holds them exactly enough for hours.
TEST(PvocOld, OutputPhasesStayWithinATurn)
{
    auto e = std::make_unique<PvocOld>();
    e->InitFull(engineParams(44100, 2, 1.2f));
    const int hop = e->analysisHop();
    std::vector<int16_t> src(2 * static_cast<size_t>(hop));
    std::vector<int16_t> dest(2 * 8192);
    std::vector<int16_t> leftover(src.size());
    long t = 0;
    for (int h = 0; h < 2000; ++h) {
        for (int i = 0; i < hop; ++i, ++t)
            src[2 * i] = src[2 * i + 1] =
                static_cast<int16_t>(12000 * std::sin(kTwoPi * 447.0 * t / 44100.0));
        int left = 0;
        e->Process(dest.data(), static_cast<int>(dest.size() * 2), src.data(), hop * 4, &left,
                   leftover.data());
    }
    const float turn = 44100.0f / static_cast<float>(e->synthesisHop());
    for (int b = 0; b <= 1024; ++b)
        ASSERT_LE(std::fabs(e->lastPhaseOut(0, b)), turn) << "bin " << b;
}

// Runs one call of `frames` interleaved stereo frames; answers the frames written.
int feed(PvocBase &e, const int16_t *src, int frames, std::vector<int16_t> *out)
{
    std::vector<int16_t> dest(2 * 8192);
    std::vector<int16_t> leftover(2 * static_cast<size_t>(frames) + 2);
    int left = 0;
    const int bytes = e.Process(dest.data(), static_cast<int>(dest.size() * 2), src, frames * 4,
                                &left, leftover.data());
    EXPECT_EQ(left, 0);
    out->insert(out->end(), dest.begin(), dest.begin() + bytes / 2);
    return bytes / 4;
}

TEST(PvocOld, SevenSilentHopsThenOneFrameThenWholeHops)
{
    auto e = std::make_unique<PvocOld>();
    e->InitFull(engineParams(44100, 2, 1.0f));
    std::vector<int16_t> src(2 * 512, 3000);
    std::vector<int16_t> out;
    std::vector<int> perHop;
    for (int hop = 0; hop < 10; ++hop) {
        ASSERT_EQ(e->HopBytes(), 512 * 4);
        perHop.push_back(feed(*e, src.data(), 512, &out));
    }
    EXPECT_EQ(perHop, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 512, 512}));
}

// Interleaved 16-bit stereo through a unit in blocks of 960 frames.
struct UnitRun {
    DVDSlowDown unit;
    std::vector<float> left;

    UnitRun(int rate, float factor) : unit(kPvocOld, 2)
    {
        unit.Init(1, rate, 16, 2, factor, 0.0f);
    }
    void play(const std::vector<float> &mono)
    {
        std::vector<int16_t> block(2 * 960);
        std::vector<int16_t> out(50000);
        for (size_t at = 0; at + 960 <= mono.size(); at += 960) {
            for (int i = 0; i < 960; ++i)
                block[2 * i] = block[2 * i + 1] =
                    static_cast<int16_t>(std::lround(32767.0f * mono[at + i]));
            int frames = 0;
            unit.ProcessSamples(block.data(), 960, out.data(), static_cast<int>(out.size() * 2),
                                &frames);
            for (int i = 0; i < frames; ++i)
                left.push_back(out[2 * i] / 32768.0f);
        }
    }
};

std::vector<float> tone(double hz, int rate, double seconds, double amplitude = 0.5)
{
    std::vector<float> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(amplitude * std::sin(kTwoPi * hz * i / rate));
    return s;
}

// After a live change back to factor 1 the engine restarts from empty rings. Its first hop
// must read the frames that restart needs: reading one hop fewer leaves the window a hop
// ahead of the input, and a copy of what came L samples (0.37 s) earlier comes back.
TEST(PvocOld, ALiveReturnToFactorOneBringsNothingBack)
{
    const int rate = 44100;
    UnitRun run(rate, 1.2f);
    run.play(tone(300.0, rate, 1.0));
    run.unit.Init(0, rate, 16, 2, 1.0f, 0.0f);
    run.play(std::vector<float>(960 * 10, 0.0f));
    const size_t burstFrom = run.left.size();
    run.play(tone(700.0, rate, 0.1));
    run.play(std::vector<float>(rate, 0.0f));
    const std::vector<float> &out = run.left;
    ASSERT_GT(out.size(), burstFrom + rate);
    float peak = 0.0f;
    size_t end = burstFrom;
    for (size_t i = burstFrom; i < out.size(); ++i) {
        if (std::fabs(out[i]) > peak)
            peak = std::fabs(out[i]);
    }
    for (size_t i = burstFrom; i < out.size(); ++i)
        if (std::fabs(out[i]) > 0.1f * peak)
            end = i;
    ASSERT_GT(peak, 0.3f);
    // The burst's own tail is over within a window (2N samples); then nothing may follow.
    float after = 0.0f;
    for (size_t i = end + 4096; i < out.size(); ++i)
        after = std::max(after, std::fabs(out[i]));
    EXPECT_LT(20.0 * std::log10(after / peak + 1e-12), -60.0);
}

struct PitchChange {
    float factor;
    float from; // semitones
    float to;
};

class PvocOldPitchOnly : public ::testing::TestWithParam<PitchChange> {};

// A live update that changes only the pitch keeps the rings and the phases: the phases stand
// as they were, and the next hop gives output at once rather than starting up again.
TEST_P(PvocOldPitchOnly, KeepsRingsAndPhases)
{
    const PitchChange c = GetParam();
    auto e = std::make_unique<PvocOld>();
    e->InitFull(engineParams(44100, 2, c.factor, c.from));
    // Blocks of 960 frames of a steady tone, the leftover carried; answers the frames out.
    std::vector<int16_t> leftover(2 * 4096);
    int left = 0;
    long t = 0;
    auto nextBlock = [&] {
        std::vector<int16_t> src(leftover.begin(), leftover.begin() + left / 2);
        for (int i = 0; i < 960; ++i, ++t) {
            const auto v = static_cast<int16_t>(9000 * std::sin(kTwoPi * 447.0 * t / 44100.0));
            src.insert(src.end(), {v, v});
        }
        std::vector<int16_t> dest(2 * 16384);
        const int bytes = e->Process(dest.data(), static_cast<int>(dest.size() * 2), src.data(),
                                     static_cast<int>(src.size() * 2), &left, leftover.data());
        return bytes / 4;
    };
    for (int b = 0; b < 40; ++b)
        nextBlock();
    const int steady = nextBlock();
    ASSERT_GT(steady, 0);
    std::vector<float> before;
    for (int ch = 0; ch < 2; ++ch)
        for (int b = 0; b <= 1024; ++b)
            before.insert(before.end(), {e->lastPhaseIn(ch, b), e->lastPhaseOut(ch, b)});

    PvocInitParams live = engineParams(44100, 2, c.factor, c.to);
    live.reinit = 0;
    live.unityTime = c.factor == 1.0f ? 1 : 0;
    e->Init(live);
    std::vector<float> after;
    for (int ch = 0; ch < 2; ++ch)
        for (int b = 0; b <= 1024; ++b)
            after.insert(after.end(), {e->lastPhaseIn(ch, b), e->lastPhaseOut(ch, b)});
    EXPECT_EQ(after, before);
    // A restart would give nothing for seven hops (more than this block holds).
    EXPECT_GT(nextBlock(), steady / 2);
}

INSTANTIATE_TEST_SUITE_P(Changes, PvocOldPitchOnly,
                         ::testing::Values(PitchChange{1.2f, 0.0f, 2.0f},
                                           PitchChange{1.0f, 0.0f, -3.0f},
                                           PitchChange{1.0f, 2.0f, 5.0f},
                                           PitchChange{0.8f, -2.0f, 0.0f}));

// At 16 kHz N x L is about 2.1 million samples: three minutes at factor 2 take it off the
// running output time twice and off the input time once. The tone goes on undisturbed.
TEST(PvocOld, LongPlaybackRunsThroughTheTimeReductions)
{
    const int rate = 16000;
    UnitRun run(rate, 2.0f);
    const double hz = 440.0;
    const double amplitude = 0.5;
    run.play(tone(hz, rate, 180.0, amplitude));
    const std::vector<float> &out = run.left;
    ASSERT_GT(out.size(), static_cast<size_t>(2 * 175 * rate));
    // Level per 50 ms after the start-up, and how far any sample strays from the one a steady
    // sinusoid predicts from the two before it: a slip in time or phase shows as a spike.
    const double twoCos = 2.0 * std::cos(kTwoPi * hz / rate);
    double lowest = 1e9;
    double highest = 0.0;
    double worstStray = 0.0;
    const size_t window = rate / 20;
    for (size_t at = rate; at + window <= out.size() - rate; at += window) {
        double sum = 0.0;
        for (size_t i = at; i < at + window; ++i) {
            sum += static_cast<double>(out[i]) * out[i];
            const double predicted = twoCos * out[i - 1] - out[i - 2];
            worstStray = std::max(worstStray, std::fabs(out[i] - predicted));
        }
        const double rms = std::sqrt(sum / window);
        lowest = std::min(lowest, rms);
        highest = std::max(highest, rms);
    }
    std::printf("level within %.3f dB, largest stray %.5f\n", 20.0 * std::log10(highest / lowest),
                worstStray);
    EXPECT_LT(20.0 * std::log10(highest / lowest), 0.5);
    EXPECT_LT(worstStray, 0.002);
}

} // namespace
