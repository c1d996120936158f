// What every stretch engine owes the slow-down unit, engine by engine: input short of a hop
// comes back whole, a destination that is too small gets whole frames only, and ratios no
// one should send neither hang nor overrun.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engines/DVDSlowDown.h"
#include "engines/EngineFactory.h"
#include "EngineParams.h"

namespace {

const int kEngines[] = {kPvocMulti, kPvocNew, kPvocOld};

std::string typeName(const ::testing::TestParamInfo<int> &info)
{
    return "type" + std::to_string(info.param);
}

class EngineContract : public ::testing::TestWithParam<int> {};

std::vector<int16_t> tone(int frames)
{
    std::vector<int16_t> s(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        s[2 * i] = static_cast<int16_t>(9000 * std::sin(i * 0.0575958));
        s[2 * i + 1] = static_cast<int16_t>(7000 * std::sin(i * 0.031));
    }
    return s;
}

TEST_P(EngineContract, InputShortOfAHopComesBackAsLeftover)
{
    auto e = CreateEngine(GetParam());
    ASSERT_TRUE(e);
    e->InitFull(engineParams(44100, 2, 1.3328f));
    const int hopBytes = e->HopBytes();
    ASSERT_GT(hopBytes, 4);
    std::vector<int16_t> src = tone(hopBytes / 4 - 1);
    std::vector<int16_t> dest(65536);
    std::vector<int16_t> leftover(src.size(), 0);
    int left = -1;
    const int bytes = static_cast<int>(src.size() * 2);
    EXPECT_EQ(e->Process(dest.data(), 65536 * 2, src.data(), bytes, &left, leftover.data()), 0);
    EXPECT_EQ(left, bytes);
    EXPECT_EQ(leftover, src);
}

// The same input into destinations of several sizes: each call answers whole frames, all of
// them written (both channels), and never more than the capacity.
TEST_P(EngineContract, ASmallDestinationGetsWholeFramesOnly)
{
    const std::vector<int16_t> src = tone(24000);
    const int srcBytes = static_cast<int>(src.size() * 2);
    auto play = [&](int capacity, std::vector<int16_t> *out) {
        auto e = CreateEngine(GetParam());
        e->InitFull(engineParams(44100, 2, 1.3328f));
        out->assign(200000, 0x5a5a);
        std::vector<uint8_t> leftover(static_cast<size_t>(srcBytes));
        int left = 0;
        return e->Process(out->data(), capacity, src.data(), srcBytes, &left, leftover.data());
    };
    std::vector<int16_t> whole;
    const int all = play(400000, &whole);
    ASSERT_GT(all, 8000);
    for (int capacity : {2, 4 * 1000 + 2, all / 2 + 6, all - 2}) {
        std::vector<int16_t> part;
        testing::internal::CaptureStdout();
        const int got = play(capacity, &part);
        testing::internal::GetCapturedStdout();
        EXPECT_LE(got, capacity) << capacity;
        EXPECT_EQ(got % 4, 0) << capacity;
        EXPECT_TRUE(std::equal(part.begin(), part.begin() + got / 2, whole.begin())) << capacity;
        EXPECT_EQ(part[static_cast<size_t>(got / 2)], 0x5a5a) << capacity;
    }
}

// Blocks of a tone at a normal speed through a unit, after a full Init.
std::vector<int16_t> playNormally(DVDSlowDown &unit, const std::vector<int16_t> &in)
{
    unit.Init(1, 48000, 16, 2, 1.3328f, 0.0f);
    std::vector<int16_t> played;
    std::vector<int16_t> out(50000);
    for (int b = 0; b < 8; ++b) {
        int frames = 0;
        unit.ProcessSamples(in.data(), static_cast<int>(in.size() / 2), out.data(),
                            static_cast<int>(out.size() * 2), &frames);
        played.insert(played.end(), out.begin(), out.begin() + 2 * frames);
    }
    return played;
}

// Factors and pitches the unit passes on without a check: every call returns, the output
// stays inside the destination, the ratio reported is a usable number, and after a full
// Init the unit plays as a new one does (nothing inside it was overwritten).
TEST_P(EngineContract, UnreasonableRatiosNeitherHangNorOverrun)
{
    struct Case {
        float factor;
        float semitones;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {0.0f, 0.0f},
        {-2.0f, 0.0f},
        {1.0e6f, 0.0f},
        {std::numeric_limits<float>::infinity(), 0.0f},
        {1.0f, -40.0f},
        {1.0f, 40.0f},
        {1.3328f, std::numeric_limits<float>::quiet_NaN()},
    };
    const int block = 960;
    const std::vector<int16_t> in = tone(block);
    const int capacity = 100000;
    const int guard = 4096;
    DVDSlowDown fresh(GetParam(), 2);
    const std::vector<int16_t> normal = playNormally(fresh, in);
    ASSERT_GT(normal.size(), 1000u);
    for (const Case &c : cases) {
        DVDSlowDown unit(GetParam(), 2);
        unit.Init(1, 48000, 16, 2, c.factor, c.semitones);
        std::vector<uint8_t> out(capacity + guard, 0xa5);
        testing::internal::CaptureStdout();
        for (int b = 0; b < 8; ++b) {
            int outFrames = -1;
            unit.ProcessSamples(in.data(), block, out.data(), capacity, &outFrames);
            EXPECT_GE(outFrames, 0);
            EXPECT_LE(outFrames * 4, capacity);
        }
        testing::internal::GetCapturedStdout();
        const float ratio = unit.CurrentRatio();
        EXPECT_TRUE(std::isfinite(ratio) && ratio > 0.0f) << c.factor << " " << c.semitones;
        EXPECT_GE(unit.Latency(), 0) << c.factor << " " << c.semitones;
        for (int i = capacity; i < capacity + guard; ++i)
            ASSERT_EQ(out[i], 0xa5) << "written past the end: " << c.factor << " " << c.semitones;
        EXPECT_EQ(playNormally(unit, in), normal) << c.factor << " " << c.semitones;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineContract, ::testing::ValuesIn(kEngines), typeName);

} // namespace
