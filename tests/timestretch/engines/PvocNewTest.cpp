// The peak-tracking engine on its own: its geometry, its reproduction of the input at factor
// 1, and a full Init that leaves nothing of what went before.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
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

} // namespace
