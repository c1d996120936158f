/*
 * Tests DVDSlowDown, which passes interleaved audio blocks through a time-stretch engine, keeps
 * produced frames in a FIFO and releases them by the ratio the engine actually applies. Most tests
 * hand the unit a FakeEngine whose frames carry a running counter in their first sample, so
 * CounterCheck confirms frames come out in order, none lost or repeated; the test keeps a raw
 * pointer to read the fake's counters after the unit owns it. Init is either full, reaching the
 * engine at once, or live, staged until the next ProcessSamples. A unit built from a type alone
 * creates its own engine, or passes audio through when none exists or the format is refused.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engines/DVDSlowDown.h"
#include "engines/EngineFactory.h"
#include "../FakeEngine.h"

namespace {

// Capacity in bytes; output vectors hold kOutCapacity / 2 int16 samples.
constexpr int kRate = 48000;
constexpr int kOutCapacity = 100000;

// Pairs the unit with a raw pointer to its engine so tests can read the fake's counters after
// ownership moves into the unit.
struct Unit {
    FakeEngine *engine;
    std::unique_ptr<DVDSlowDown> unit;
};

Unit makeUnit(std::unique_ptr<FakeEngine> e, int type = kPvocMulti)
{
    // Taken before the move, which leaves e empty.
    FakeEngine *raw = e.get();
    auto unit = std::make_unique<DVDSlowDown>(std::move(e), type, 2);
    return {raw, std::move(unit)};
}

// Checks that released frames continue the engine's counter without gaps or repeats.
class CounterCheck {
public:
    void take(const std::vector<int16_t> &out, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            // Each frame's first sample must equal the running count modulo 30000, which stays
            // within int16; a gap, repeat or reorder fails at that frame. An ASSERT here only
            // leaves take, so loops check HasFatalFailure themselves.
            ASSERT_EQ(out[2 * i], static_cast<int16_t>(m_next % 30000)) << "frame " << m_next;
            ++m_next;
        }
    }
    long long count() const
    {
        return m_next;
    }

private:
    // Frames checked so far; added to the FIFO's frames it must equal the engine's counter.
    long long m_next = 0;
};

TEST(DVDSlowDown, ReleaseExampleAtTimeFactorTwo)
{
    Unit u = makeUnit(std::make_unique<FakeEngine>(1000, 2.0f, 100));
    // Arguments: full-init flag, sample rate, bits per sample, channels, time factor and pitch in
    // semitones, as the init-parameter test confirms.
    ASSERT_TRUE(u.unit->Init(1, kRate, 16, 2, 2.0f, 0.0f));
    // Two 16-bit channels: 4 bytes per frame.
    EXPECT_EQ(u.unit->frameBytes(), 4);
    std::vector<int16_t> in(2 * 480, 0);
    std::vector<int16_t> out(kOutCapacity / 2);
    int outFrames = -1;
    u.unit->ProcessSamples(in.data(), 480, out.data(), kOutCapacity, &outFrames);
    // The release is capped at trunc(480 * 2.0 * 1.01) = 969 frames; the engine made 1000, so 31
    // frames, 124 bytes, stay in the FIFO.
    EXPECT_EQ(outFrames, 969);
    EXPECT_EQ(u.unit->fifoFill(), 124);
    // The engine's own 100 frames of latency plus the held bytes expressed in input frames.
    EXPECT_EQ(u.unit->Latency(), 100 + 15); // trunc((124 / 2.0) / 4)
    CounterCheck check;
    check.take(out, outFrames);

    // The kept frames come first in the next block.
    u.unit->ProcessSamples(in.data(), 480, out.data(), kOutCapacity, &outFrames);
    EXPECT_EQ(outFrames, 969);
    check.take(out, outFrames);
    // 31 held plus 1000 new make 1031; 969 go out and 62 frames stay.
    EXPECT_EQ(u.unit->fifoFill(), (31 + 31) * 4);
}

// Output is released by the ratio the engine applies, not by the one asked for.
TEST(DVDSlowDown, ReleasesByTheEnginesRatio)
{
    // The fake applies 2.2 while 2.0 is asked for. At 2.2 the cap is 1066, above the 1000 frames
    // made, so everything goes out; at 2.0 the cap would be 969.
    Unit u = makeUnit(std::make_unique<FakeEngine>(1000, 2.2f));
    u.unit->Init(1, kRate, 16, 2, 2.0f, 0.0f);
    std::vector<int16_t> in(2 * 480, 0);
    std::vector<int16_t> out(kOutCapacity / 2);
    int outFrames = -1;
    u.unit->ProcessSamples(in.data(), 480, out.data(), kOutCapacity, &outFrames);
    EXPECT_EQ(outFrames, 1000); // trunc(480 x 2.2 x 1.01) = 1066 would allow more
    EXPECT_EQ(u.unit->fifoFill(), 0);
}

struct LongRunCase {
    float timeFactor;
    float pitch;
};

class FifoLongRun : public ::testing::TestWithParam<LongRunCase> {};

// Blocks sized as the component sizes them (20 ms of output), for ten minutes of input,
// against an engine whose hop sizes quantise and clamp the ratio: the FIFO stays bounded,
// nothing is dropped and every produced frame comes out in order.
TEST_P(FifoLongRun, FifoStaysBoundedAndNothingIsLost)
{
    const LongRunCase c = GetParam();
    Unit u = makeUnit(std::make_unique<FakeEngine>());
    ASSERT_TRUE(u.unit->Init(1, kRate, 16, 2, c.timeFactor, c.pitch));
    // 20 ms of output counted in input frames: about 0.04 s, or 1920 frames, at factor 0.5 and
    // about 240 at 4.0.
    const int block = static_cast<int>(static_cast<float>(0.02 / c.timeFactor) * kRate);
    // Ten minutes of input at 48000.
    const long long totalFrames = 600LL * kRate;
    std::vector<int16_t> in(2 * block, 0);
    std::vector<int16_t> out(kOutCapacity / 2);
    CounterCheck check;
    int maxFifo = 0;
    for (long long done = 0; done < totalFrames; done += block) {
        int outFrames = 0;
        u.unit->ProcessSamples(in.data(), block, out.data(), kOutCapacity, &outFrames);
        check.take(out, outFrames);
        // Stop at the first fatal failure inside take rather than repeating it for every later
        // block.
        if (::testing::Test::HasFatalFailure())
            return;
        maxFifo = std::max(maxFifo, u.unit->fifoFill());
    }
    EXPECT_EQ(u.engine->drops, 0);
    // At most about one hop's output plus a block's worth is ever held back.
    const int bound = (u.engine->outPerHop() + 2 * block) * 4 * 2;
    // In bytes: frames from one hop plus two blocks, times 4 bytes per frame, doubled for
    // headroom.
    EXPECT_LE(maxFifo, bound) << "hop " << u.engine->hop() << " out/hop " << u.engine->outPerHop();
    // Every frame the engine counted has either been released in order or is still in the FIFO.
    EXPECT_EQ(check.count() + u.unit->fifoFill() / 4, u.engine->counter);
}

INSTANTIATE_TEST_SUITE_P(QuantisedRatios, FifoLongRun,
                         ::testing::Values(LongRunCase{0.5f, -2.0f}, // clamped: ratio 0.56
                                           LongRunCase{0.5f, 0.0f}, LongRunCase{1.3327799f, 0.0f},
                                           LongRunCase{1.0f, 3.0f}, LongRunCase{4.0f, 12.0f},
                                           LongRunCase{0.75f, -12.0f}));

TEST(PvocBase, WorkBuffersAreAlignedAndDisjoint)
{
    auto engine = std::make_unique<FakeEngine>();
    for (int i = 0; i < 3; ++i) {
        // Each of the three work buffers starts on a 16-byte boundary and lies at least
        // kWorkFloats after the one before.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(engine->work(i)) % 16, 0u) << i;
        if (i > 0) {
            EXPECT_GE(engine->work(i) - engine->work(i - 1), PvocBase::kWorkFloats) << i;
        }
    }
    // Every float of each buffer is usable without touching the next.
    for (int i = 0; i < 3; ++i)
        std::fill(engine->work(i), engine->work(i) + PvocBase::kWorkFloats, static_cast<float>(i));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine->work(i)[0], static_cast<float>(i));
        EXPECT_EQ(engine->work(i)[PvocBase::kWorkFloats - 1], static_cast<float>(i));
    }
}

TEST(DVDSlowDown, FullInitReachesTheEngineAtOnce)
{
    Unit u = makeUnit(std::make_unique<FakeEngine>(), kPvocNew);
    ASSERT_TRUE(u.unit->Init(1, 44100, 16, 2, 1.25f, -3.0f));
    // A full Init flushes once and passes the parameters at once, with all four reset flags set
    // even though the time factor is 1.25.
    EXPECT_EQ(u.engine->flushes, 1);
    ASSERT_EQ(u.engine->inits.size(), 1u);
    const PvocInitParams &p = u.engine->inits[0];
    EXPECT_EQ(p.fullReset, 1);
    EXPECT_EQ(p.keepLeadIn, 1);
    EXPECT_EQ(p.reinit, 1);
    EXPECT_EQ(p.unityTime, 1);
    EXPECT_EQ(p.timeFactor, 1.25f);
    EXPECT_EQ(p.pitchSemitones, -3.0f);
    EXPECT_EQ(p.bitsPerSample, 16);
    EXPECT_EQ(p.sampleRate, 44100);
    EXPECT_EQ(p.quality, 2);
    EXPECT_EQ(p.channels, 2);
    EXPECT_EQ(p.pitchOnly, 0);
    const int32_t options[6] = {3, 2, 2, 2, 1, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p.engineOptions[i], options[i]);
    EXPECT_TRUE(u.engine->isInitialised());
    // Once the engine has taken them, fullReset reads 0 in both the engine's pending copy and the
    // unit's.
    EXPECT_EQ(u.engine->pending().fullReset, 0);
    EXPECT_EQ(u.unit->initParams().fullReset, 0);

    Unit other = makeUnit(std::make_unique<FakeEngine>(), kPvocMulti);
    other.unit->Init(1, 44100, 16, 2, 1.0f, 0.0f);
    // kPvocMulti is given keepLeadIn 0, where kPvocNew was given 1.
    EXPECT_EQ(other.engine->inits[0].keepLeadIn, 0);
}

TEST(DVDSlowDown, LiveInitWaitsForTheNextBlockAndKeepsHeldAudio)
{
    Unit u = makeUnit(std::make_unique<FakeEngine>());
    u.unit->Init(1, kRate, 16, 2, 1.0f, 0.0f);
    std::vector<int16_t> in(2 * 1500, 0);
    std::vector<int16_t> out(kOutCapacity / 2);
    int outFrames = 0;
    // 1500 frames leave some input bytes in the leftover buffer.
    u.unit->ProcessSamples(in.data(), 1500, out.data(), kOutCapacity, &outFrames);
    const int fifo = u.unit->fifoFill();
    const int leftover = u.unit->leftoverFill();
    EXPECT_GT(leftover, 0);

    // A live Init (first argument 0) only stages the parameters: no engine call and no new flush,
    // the engine reads as uninitialised, and the FIFO and leftover keep their audio.
    ASSERT_TRUE(u.unit->Init(0, kRate, 16, 2, 1.5f, 0.0f));
    EXPECT_EQ(u.engine->inits.size(), 1u); // not yet
    EXPECT_EQ(u.engine->flushes, 1);
    EXPECT_FALSE(u.engine->isInitialised());
    EXPECT_EQ(u.unit->initParams().reinit, 0);
    EXPECT_EQ(u.unit->initParams().unityTime, 0);
    EXPECT_EQ(u.unit->fifoFill(), fifo);
    EXPECT_EQ(u.unit->leftoverFill(), leftover);

    // The next block delivers the staged parameters as a live init, with no reset.
    u.unit->ProcessSamples(in.data(), 1500, out.data(), kOutCapacity, &outFrames);
    ASSERT_EQ(u.engine->inits.size(), 2u);
    const PvocInitParams &live = u.engine->inits[1];
    EXPECT_EQ(live.fullReset, 0);
    EXPECT_EQ(live.reinit, 0);
    EXPECT_EQ(live.unityTime, 0);
    EXPECT_EQ(live.timeFactor, 1.5f);

    u.unit->Init(0, kRate, 16, 2, 1.0f, 0.0f);
    // In a live init unityTime follows the factor: 0 for 1.5, 1 for 1.0.
    EXPECT_EQ(u.unit->initParams().unityTime, 1); // exactly 1.0

    // A full Init flushes again, inits at once with fullReset, and discards the held FIFO and
    // leftover bytes.
    u.unit->Init(1, kRate, 16, 2, 1.0f, 0.0f);
    EXPECT_EQ(u.engine->flushes, 2);
    EXPECT_EQ(u.engine->inits.size(), 3u);
    EXPECT_EQ(u.engine->inits[2].fullReset, 1);
    EXPECT_EQ(u.unit->fifoFill(), 0);
    EXPECT_EQ(u.unit->leftoverFill(), 0);
}

TEST(DVDSlowDown, LiveInitOfAFreshUnitIsAFullOne)
{
    Unit u = makeUnit(std::make_unique<FakeEngine>());
    // With nothing processed yet, a live Init is sent at once as a full one.
    ASSERT_TRUE(u.unit->Init(0, kRate, 16, 2, 2.0f, 0.0f));
    ASSERT_EQ(u.engine->inits.size(), 1u);
    EXPECT_EQ(u.engine->inits[0].fullReset, 1);
    EXPECT_EQ(u.engine->inits[0].reinit, 1);
}

// A block larger than the unit's buffers goes through the engine in several calls, each
// small enough that its leftover fits, and the release stops at the caller's capacity.
TEST(DVDSlowDown, BuffersAreNeverOverrun)
{
    Unit u = makeUnit(std::make_unique<FakeEngine>());
    u.unit->Init(1, kRate, 16, 2, 1.0f, 0.0f);
    const int frames = 60000; // 240,000 bytes
    std::vector<int16_t> in(2 * frames, 0);
    // Room for every input frame plus 4096 more.
    std::vector<int16_t> out(2 * frames + 2 * 4096);
    CounterCheck check;
    int outFrames = 0;
    u.unit->ProcessSamples(in.data(), frames, out.data(), static_cast<int>(out.size() * 2),
                           &outFrames);
    check.take(out, outFrames);
    // No engine call took more source bytes than the leftover buffer holds, so the block was split
    // into at least three calls.
    EXPECT_LE(u.engine->maxSrcBytes, DVDSlowDown::kLeftoverBytes);
    EXPECT_GE(u.engine->calls, 3);
    EXPECT_LE(u.unit->leftoverFill(), DVDSlowDown::kLeftoverBytes);
    EXPECT_EQ(u.engine->drops, 0);
    EXPECT_EQ(check.count() + u.unit->fifoFill() / 4, u.engine->counter);

    // A small destination takes whole frames only; the rest waits in the FIFO.
    u.unit->ProcessSamples(in.data(), 2048, out.data(), 1001 * 4 + 3, &outFrames);
    EXPECT_EQ(outFrames, 1001);
    check.take(out, outFrames);
    u.unit->ProcessSamples(in.data(), 0, out.data(), kOutCapacity, &outFrames);
    EXPECT_EQ(outFrames, 0); // a block of no frames releases nothing
    u.unit->ProcessSamples(in.data(), 2048, out.data(), kOutCapacity, &outFrames);
    check.take(out, outFrames);
    EXPECT_EQ(check.count() + u.unit->fifoFill() / 4, u.engine->counter);
}

TEST(DVDSlowDown, SetEqHandsSettingsToTheEngine)
{
    Unit u = makeUnit(std::make_unique<FakeEngine>());
    const float gains[7] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f};
    // Enabled EQ passes the preamp level and all seven band gains to the engine.
    u.unit->SetEQ(true, 1.7f, gains);
    EXPECT_TRUE(u.engine->isEqEnabled());
    EXPECT_EQ(u.engine->preampLevel(), 1.7f);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(u.engine->bandGain(i), gains[i]);
    u.unit->SetEQ(false, 1.7f, gains);
    EXPECT_FALSE(u.engine->isEqEnabled());
    // Disabling sets the preamp the engine sees back to 1.0.
    EXPECT_EQ(u.engine->preampLevel(), 1.0f);
}

TEST(DVDSlowDown, OnlyBuiltEnginesCanBeChosen)
{
    const int types[] = {-1, kPvocOld, kPvocNew, kPvocMulti, kPvocTransPre, kPvocBypass, 5};
    for (int type : types) {
        // Only types from kPvocOld to kPvocBypass have an engine; -1 and 5 do not.
        const bool built = type >= kPvocOld && type <= kPvocBypass;
        EXPECT_EQ(IsEngineAvailable(type), built) << type;
        // Built from a type alone, the unit makes its own engine; Init succeeds only when it has
        // one.
        DVDSlowDown unit(type, 2);
        EXPECT_EQ(unit.hasEngine(), built) << type;
        EXPECT_EQ(unit.Init(1, kRate, 16, 2, 2.0f, 0.0f), built) << type;
    }
}

// Without an engine the unit passes blocks through and reports the normal speed.
TEST(DVDSlowDown, WithoutAnEngineBlocksPassThrough)
{
    DVDSlowDown unit(5, 2); // no engine has this type
    ASSERT_FALSE(unit.hasEngine());
    EXPECT_FALSE(unit.Init(1, kRate, 16, 2, 2.0f, 0.0f));
    std::vector<int16_t> in(2 * 480);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<int16_t>(i * 37);
    std::vector<int16_t> out(2 * 480, 0);
    int outFrames = -1;
    // With no engine the 480 frames are copied unchanged.
    unit.ProcessSamples(in.data(), 480, out.data(), static_cast<int>(out.size() * 2), &outFrames);
    EXPECT_EQ(outFrames, 480);
    EXPECT_EQ(out, in);
    // 100 * 4 + 2 bytes hold 100 whole frames, so only 100 are copied.
    unit.ProcessSamples(in.data(), 480, out.data(), 100 * 4 + 2, &outFrames);
    EXPECT_EQ(outFrames, 100);
    EXPECT_EQ(unit.CurrentRatio(), 1.0f);
    EXPECT_EQ(unit.Latency(), 0);
    const float gains[7] = {1, 1, 1, 1, 1, 1, 1};
    // SetEQ stays callable with no engine to receive it.
    unit.SetEQ(true, 2.0f, gains);
}

TEST(DVDSlowDown, BypassUnitPassesSixteenBitAudioExactly)
{
    DVDSlowDown unit(kPvocBypass, 2);
    ASSERT_TRUE(unit.hasEngine());
    ASSERT_TRUE(unit.Init(1, kRate, 16, 2, 1.0f, 0.0f));
    EXPECT_EQ(unit.CurrentRatio(), 1.0f);
    std::mt19937 gen(8);
    std::vector<int16_t> out(2 * 960);
    for (int block = 0; block < 5; ++block) {
        std::vector<int16_t> in(2 * 960);
        // Random 16-bit samples, fresh for each of five blocks.
        for (int16_t &s : in)
            s = static_cast<int16_t>(gen());
        int outFrames = 0;
        unit.ProcessSamples(in.data(), 960, out.data(), static_cast<int>(out.size() * 2),
                            &outFrames);
        ASSERT_EQ(outFrames, 960);
        // The bypass engine returns every sample exactly, block after block, with no latency.
        ASSERT_EQ(out, in);
        EXPECT_EQ(unit.Latency(), 0);
    }
}

TEST(DVDSlowDown, RefusedWidthsPassThroughUntilAFormatIsTaken)
{
    DVDSlowDown unit(kPvocBypass, 2);
    // Widths of 24, 12 and 64 bits are refused, and the unit stays out of processing.
    for (int bits : {24, 12, 64}) {
        EXPECT_FALSE(unit.Init(1, kRate, bits, 2, 1.0f, 0.0f)) << bits;
        EXPECT_FALSE(unit.isProcessing());
    }
    // Six channels are refused as well.
    EXPECT_FALSE(unit.Init(1, kRate, 16, 6, 1.0f, 0.0f));
    std::vector<uint8_t> in(6 * 100);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>(i);
    // The last Init asks for 24-bit stereo; though refused, pass-through uses its 6-byte frame, so
    // the 600 bytes copy across byte for byte as 100 frames.
    EXPECT_FALSE(unit.Init(1, kRate, 24, 2, 1.0f, 0.0f));
    std::vector<uint8_t> out(in.size(), 0);
    int outFrames = -1;
    unit.ProcessSamples(in.data(), 100, out.data(), static_cast<int>(out.size()), &outFrames);
    EXPECT_EQ(outFrames, 100);
    EXPECT_EQ(out, in);

    // A live Init with 16-bit stereo is accepted and processing starts.
    EXPECT_TRUE(unit.Init(0, kRate, 16, 2, 1.0f, 0.0f));
    EXPECT_TRUE(unit.isProcessing());
}

} // namespace
