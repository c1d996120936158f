/*
 * Tests the sample-format conversions and the bypass engine, which passes audio through at ratio
 * 1. Each bypass test builds a PvocBypass, runs InitFull on a record from formatParams, and may
 * turn on the equaliser and preamp. It then calls Process once and checks the bytes out against
 * the bytes in, or against a reference IirEq per channel. The contract checked is this: Process
 * returns bytes written and writes whole frames only. A trailing partial frame goes to leftover,
 * with its size in left. An unsupported width returns 0 without touching anything, and Update
 * changes the format for the next Process.
 */
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engines/PvocBypass.h"
#include "dsp/IirEq.h"
#include "dsp/SampleFormat.h"

namespace {

// Sets only the format fields, a time factor of 1 and quality 2; every other field keeps
// PvocInitParams's own default.
PvocInitParams formatParams(int bits, int channels, int rate = 48000)
{
    PvocInitParams p;
    p.reinit = 1;
    p.unityTime = 1;
    p.timeFactor = 1.0f;
    p.bitsPerSample = bits;
    p.sampleRate = rate;
    p.quality = 2;
    p.channels = channels;
    return p;
}

// Seeded mt19937, so each case sees the same bytes on every run; each byte is the low 8 bits of
// one draw.
std::vector<uint8_t> randomBytes(size_t count, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(count);
    for (uint8_t &b : v)
        b = static_cast<uint8_t>(gen());
    return v;
}

TEST(SampleFormat, SixteenBitConversions)
{
    EXPECT_EQ(FloatToS16(1.0f), 32767);
    EXPECT_EQ(FloatToS16(-1.0f), -32768);
    EXPECT_EQ(FloatToS16(0.5f), 16384);
    EXPECT_EQ(FloatToS16(-0.5f), -16384);
    EXPECT_EQ(FloatToS16(5.0f), 32767);
    EXPECT_EQ(FloatToS16(-5.0f), -32768);
    // Round to nearest, ties to even.
    EXPECT_EQ(FloatToS16(0.5f / 32768.0f), 0);
    // 1.5 LSB goes to 2 and -1.5 LSB to -2, while 0.6 LSB rounds up to 1.
    EXPECT_EQ(FloatToS16(1.5f / 32768.0f), 2);
    EXPECT_EQ(FloatToS16(-1.5f / 32768.0f), -2);
    EXPECT_EQ(FloatToS16(0.6f / 32768.0f), 1);
    // S16ToFloat divides by 32768, so -32768 becomes -1.0 and 16384 becomes 0.5, and FloatToS16
    // must bring every one of the 65536 values back exactly.
    for (int s = -32768; s <= 32767; ++s) {
        const float v = S16ToFloat(static_cast<int16_t>(s));
        ASSERT_EQ(v, static_cast<float>(s) / 32768.0f) << s;
        ASSERT_EQ(FloatToS16(v), s) << s;
    }
}

TEST(SampleFormat, EightBitAndFloatConversions)
{
    // All 256 byte values survive the round trip; floats beyond ±1 saturate to 0 and 255.
    for (int b = 0; b < 256; ++b)
        ASSERT_EQ(FloatToU8(U8ToFloat(static_cast<uint8_t>(b))), b) << b;
    EXPECT_EQ(U8ToFloat(0), -1.0f);
    EXPECT_EQ(FloatToU8(1.0f), 255);
    EXPECT_EQ(FloatToU8(2.0f), 255);
    EXPECT_EQ(FloatToU8(-2.0f), 0);
    EXPECT_EQ(ClampFloatSample(1.5f), 1.0f);
    EXPECT_EQ(ClampFloatSample(-1.5f), -1.0f);
    EXPECT_EQ(ClampFloatSample(0.25f), 0.25f);
}

TEST(PvocBypass, RatioOneAndNoLatency)
{
    PvocBypass engine;
    engine.InitFull(formatParams(16, 2));
    EXPECT_EQ(engine.CurrentRatio(), 1.0f);
    EXPECT_EQ(engine.Latency(), 0);
    EXPECT_EQ(engine.HopBytes(), 0);
}

TEST(PvocBypass, IntegerSamplesPassBitExact)
{
    struct Case {
        int bits, channels;
    } cases[] = {{8, 1}, {8, 2}, {16, 1}, {16, 2}};
    for (const Case &c : cases) {
        PvocBypass engine;
        engine.InitFull(formatParams(c.bits, c.channels));
        // For example, 16 bits stereo gives 4 bytes a frame, so 2500 frames are 10000 bytes, and
        // the input is whole frames, so left must be 0.
        const int frameBytes = c.bits / 8 * c.channels;
        const std::vector<uint8_t> in = randomBytes(2500 * frameBytes, c.bits + c.channels);
        std::vector<uint8_t> out(in.size(), 0);
        std::vector<uint8_t> leftover(64);
        int left = -1;
        const int written = engine.Process(out.data(), static_cast<int>(out.size()), in.data(),
                                           static_cast<int>(in.size()), &left, leftover.data());
        EXPECT_EQ(written, static_cast<int>(in.size())) << c.bits << "/" << c.channels;
        EXPECT_EQ(left, 0);
        EXPECT_EQ(out, in) << c.bits << "/" << c.channels;
    }
}

TEST(PvocBypass, FloatSamplesAreClamped)
{
    PvocBypass engine;
    engine.InitFull(formatParams(32, 2));
    // The first two values clamp to ±1, and 1e-7 passes unchanged, so clamping does not flush
    // small values to zero.
    const float in[8] = {2.0f, -3.0f, 0.25f, -1.0f, 1.0f, -0.75f, 0.0f, 1e-7f};
    const float expected[8] = {1.0f, -1.0f, 0.25f, -1.0f, 1.0f, -0.75f, 0.0f, 1e-7f};
    float out[8] = {};
    uint8_t leftover[8];
    int left = -1;
    // Eight floats of 4 bytes each give 32 bytes written.
    EXPECT_EQ(engine.Process(out, sizeof out, in, sizeof in, &left, leftover), 32);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(PvocBypass, UnsupportedWidthReturnsAtOnce)
{
    // For each of these widths Process writes nothing, leaves dest at 0xAB and reports no
    // leftover, even though 600 bytes came in.
    for (int bits : {24, 0, 4, 64}) {
        PvocBypass engine;
        engine.InitFull(formatParams(bits, 2));
        const std::vector<uint8_t> in = randomBytes(600, 1);
        std::vector<uint8_t> out(600, 0xAB);
        std::vector<uint8_t> leftover(600);
        int left = -1;
        const int written = engine.Process(out.data(), 600, in.data(), 600, &left, leftover.data());
        EXPECT_EQ(written, 0) << bits;
        EXPECT_EQ(left, 0);
        EXPECT_EQ(out, std::vector<uint8_t>(600, 0xAB));
    }
}

TEST(PvocBypass, TrailingPartialFrameComesBackAsLeftover)
{
    PvocBypass engine;
    engine.InitFull(formatParams(16, 2));
    // 4007 bytes: 1001 whole 16-bit stereo frames are copied, and the 3 trailing bytes go to
    // leftover and are counted in left.
    const std::vector<uint8_t> in = randomBytes(4 * 1001 + 3, 2);
    std::vector<uint8_t> out(in.size(), 0);
    std::vector<uint8_t> leftover(16, 0);
    int left = -1;
    const int written = engine.Process(out.data(), static_cast<int>(out.size()), in.data(),
                                       static_cast<int>(in.size()), &left, leftover.data());
    EXPECT_EQ(written, 4 * 1001);
    ASSERT_EQ(left, 3);
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + written, out.begin()));
    EXPECT_TRUE(std::equal(in.end() - 3, in.end(), leftover.begin()));
}

TEST(PvocBypass, DestinationTooSmallStopsAtAChunk)
{
    PvocBypass engine;
    engine.InitFull(formatParams(16, 2));
    const std::vector<uint8_t> in = randomBytes(4 * 1500, 3);
    std::vector<uint8_t> out(5000, 0);
    std::vector<uint8_t> leftover(16);
    int left = -1;
    testing::internal::CaptureStdout();
    const int written = engine.Process(out.data(), 5000, in.data(), static_cast<int>(in.size()),
                                       &left, leftover.data());
    // Flushes so that the printf text is in the captured buffer before GetCapturedStdout reads it.
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(written, 4000); // the first chunk of 1000 frames fits, the second does not
    EXPECT_EQ(printed, "PvocBypass::Process() dest buffer too small 5000\n");
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + 4000, out.begin()));
}

TEST(PvocBypass, UnityBandsApplyOnlyThePreamp)
{
    PvocBypass engine;
    engine.InitFull(formatParams(32, 2));
    // With the band gains left at unity, enabling the equaliser leaves only the preamp, so each
    // float must come out exactly halved.
    engine.setEqEnabled(true);
    engine.setPreampGain(0.5f);
    std::vector<float> in(2 * 300);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (i % 7) * 0.1f - 0.3f;
    std::vector<float> out(in.size());
    uint8_t leftover[8];
    int left = -1;
    engine.Process(out.data(), static_cast<int>(out.size() * 4), in.data(),
                   static_cast<int>(in.size() * 4), &left, leftover);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], in[i] * 0.5f) << i;
}

TEST(PvocBypass, ShapingRunsEachChannelThroughItsOwnBank)
{
    PvocBypass engine;
    engine.InitFull(formatParams(32, 2, 44100));
    engine.setEqEnabled(true);
    engine.SetBandGain(2, 2.0f);
    engine.setPreampGain(0.8f);
    // 2300 frames cross two chunk borders of 1000 frames, so the filter state must carry from
    // chunk to chunk for the output to equal one continuous run of the reference.
    const int frames = 2300; // more than two chunks
    std::vector<float> in(2 * frames);
    std::mt19937 gen(4);
    std::uniform_real_distribution<float> dist(-0.3f, 0.3f);
    for (float &v : in)
        v = dist(gen);
    std::vector<float> out(in.size());
    uint8_t leftover[8];
    int left = -1;
    engine.Process(out.data(), static_cast<int>(out.size() * 4), in.data(),
                   static_cast<int>(in.size() * 4), &left, leftover);

    // Two separate banks fed deinterleaved channels, each given its length in float bytes; the
    // preamp and the clamp are applied after the bank, in that order.
    IirEq refL;
    IirEq refR;
    refL.SetGain(2, 2.0f);
    refR.SetGain(2, 2.0f);
    std::vector<float> l(frames);
    std::vector<float> r(frames);
    for (int i = 0; i < frames; ++i) {
        l[i] = in[2 * i];
        r[i] = in[2 * i + 1];
    }
    refL.Process(44100, l.data(), frames * 4);
    refR.Process(44100, r.data(), frames * 4);
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(out[2 * i], ClampFloatSample(l[i] * 0.8f)) << i;
        ASSERT_EQ(out[2 * i + 1], ClampFloatSample(r[i] * 0.8f)) << i;
    }
}

TEST(PvocBypass, LiveUpdateTakesEffectInTheNextProcess)
{
    PvocBypass engine;
    engine.InitFull(formatParams(16, 2));
    // Update switches to 8-bit mono without a full Init, so the 3 bytes are 3 whole frames and
    // pass unchanged. Under the 16-bit stereo of InitFull they would be a partial frame returned
    // as leftover.
    engine.Update(formatParams(8, 1));
    const uint8_t in[3] = {10, 200, 128};
    uint8_t out[3] = {};
    uint8_t leftover[4];
    int left = -1;
    EXPECT_EQ(engine.Process(out, 3, in, 3, &left, leftover), 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>(in, in + 3));
}

} // namespace
