// Once set up, the audio path allocates nothing: every engine through the slow-down unit,
// 48 kHz stereo 16-bit in the component's block sizes. The C allocator is counted here
// (operator new ends in it too) while a window is open around the processing loop.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "engines/DVDSlowDown.h"
#include "engines/EngineFactory.h"

namespace {

constexpr int kRate = 48000;
constexpr int kOutCapacity = 100000;

struct Case {
    int type;
    int quality;
    float factor;
    float semitones;
    bool ramp = false; // live changes up by 2 % over the counted blocks
    bool eq = false;   // the equaliser on, bands and preamp away from 1
};

// Allocations while `blocks` blocks go through a unit that has already run a while.
long allocationsInSteadyState(const Case &c, int blocks)
{
    DVDSlowDown unit(c.type, c.quality);
    EXPECT_TRUE(unit.Init(1, kRate, 16, 2, c.factor, c.semitones));
    const float gains[7] = {2.0f, 0.5f, 1.5f, 1.0f, 0.7f, 3.0f, 0.5f};
    if (c.eq)
        unit.SetEQ(true, 0.8f, gains);
    const int frames = static_cast<int>(0.02f / c.factor * kRate);
    std::vector<int16_t> in(2 * static_cast<size_t>(frames));
    std::vector<int16_t> out(kOutCapacity / 2);
    long phase = 0;
    auto run = [&](int count, bool ramp) {
        for (int b = 0; b < count; ++b) {
            if (ramp)
                unit.Init(0, kRate, 16, 2, c.factor * (1.0f + 0.02f * (b + 1) / count),
                          c.semitones);
            for (int i = 0; i < frames; ++i, ++phase) {
                const auto v = static_cast<int16_t>(8000 * std::sin(phase * 0.0575958));
                in[2 * i] = in[2 * i + 1] = v;
            }
            int outFrames = 0;
            unit.ProcessSamples(in.data(), frames, out.data(), kOutCapacity, &outFrames);
        }
    };
    run(50, false); // past the start-up
    AllocCounter::start();
    run(blocks, c.ramp);
    return AllocCounter::stop();
}

TEST(SteadyState, TheCounterSeesThisProgramsAllocations)
{
    AllocCounter::start();
    void *volatile probe = std::malloc(64);
    std::free(probe);
    ASSERT_EQ(AllocCounter::stop(), 1);
}

// One engine and quality per case, so that they can run side by side.
class SteadyStateEngine : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(SteadyStateEngine, TheAudioPathAllocatesNothing)
{
    const auto [type, quality] = GetParam();
    ASSERT_TRUE(IsEngineAvailable(type)) << "engine " << type;
    std::vector<Case> cases;
    for (float factor : {0.5f, 1.0f, 1.3328f, 2.0f, 4.0f})
        for (float semitones : {0.0f, 2.0f, -2.0f})
            cases.push_back({type, quality, factor, semitones});
    cases.push_back({type, quality, 1.0f, 0.0f, true});
    if (quality == 2)
        cases.push_back({type, quality, 1.3328f, 2.0f, false, true});
    for (const Case &c : cases)
        EXPECT_EQ(allocationsInSteadyState(c, 100), 0)
            << "type " << c.type << " quality " << c.quality << " factor " << c.factor << " pitch "
            << c.semitones << (c.ramp ? " ramp" : "") << (c.eq ? " equaliser" : "");
}

INSTANTIATE_TEST_SUITE_P(EveryEngine, SteadyStateEngine,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Range(0, 3)));

} // namespace
