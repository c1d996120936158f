#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engines/PvocBase.h"

namespace {

// Opens the base's sample access to the test, in a format of its choosing.
class SampleProbe : public PvocBase {
public:
    SampleProbe(int channels, int width)
    {
        m_channels = channels;
        m_bytesPerSample = width;
    }
    int Process(void *, int, const void *, int, int *, void *) override
    {
        return 0;
    }
    int HopBytes() override
    {
        return 0;
    }
    int Reserved1() override
    {
        return 0;
    }
    float CurrentRatio() override
    {
        return 1.0f;
    }
    int Latency() override
    {
        return 0;
    }
    void Init(const PvocInitParams &) override {}

    void use(void *dest, const void *src, int srcBytes)
    {
        SetIo(dest, src, srcBytes, m_bytesPerSample);
    }
    using PvocBase::ReadFrames;
    using PvocBase::ReadSample;
    using PvocBase::WriteFrames;
    using PvocBase::WriteSample;
};

struct Format {
    int channels;
    int width;
};

const Format kFormats[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 4}, {2, 4}};

// The block forms read and write what the per-sample calls do, byte for byte, in every
// format; a block ending inside a frame reads its remaining samples as 0, as do frames
// past its end.
TEST(PvocBase, BlockSampleAccessMatchesThePerSampleCalls)
{
    std::mt19937 gen(9);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> level(-1.5f, 1.5f);
    for (const Format f : kFormats) {
        const int frameBytes = f.channels * f.width;
        const int frames = 37;
        // Part of one more frame, so the block ends inside a frame.
        std::vector<uint8_t> src(frames * frameBytes + frameBytes / 2 + 1);
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = static_cast<uint8_t>(byte(gen));
        if (f.width == 4)
            for (int i = 0; i < frames * f.channels; ++i) {
                const float v = level(gen);
                std::memcpy(&src[4 * i], &v, sizeof v);
            }
        SampleProbe probe(f.channels, f.width);
        const int offset = frameBytes; // reading starts one frame in
        const int asked = frames + 2;
        std::vector<float> got[2] = {std::vector<float>(asked, 7.0f),
                                     std::vector<float>(asked, 7.0f)};
        float *const out[2] = {got[0].data(), got[1].data()};
        std::vector<uint8_t> byBlock(asked * frameBytes, 0xAA);
        std::vector<uint8_t> bySample(asked * frameBytes, 0xAA);

        probe.use(byBlock.data(), src.data(), static_cast<int>(src.size()));
        probe.ReadFrames(offset, asked, out);
        for (int i = 0; i < asked; ++i) {
            for (int c = 0; c < f.channels; ++c) {
                float want;
                probe.ReadSample(&want, offset + (i * f.channels + c) * f.width);
                ASSERT_EQ(got[c][i], want) << f.channels << " x " << f.width << ", frame " << i;
            }
        }
        EXPECT_EQ(got[0][asked - 1], 0.0f);

        for (int c = 0; c < f.channels; ++c)
            for (int i = 0; i < asked; ++i)
                got[c][i] = level(gen);
        const float *const in[2] = {got[0].data(), got[1].data()};
        probe.WriteFrames(in, asked - 1, frameBytes);
        probe.use(bySample.data(), src.data(), static_cast<int>(src.size()));
        for (int i = 0; i < asked - 1; ++i)
            for (int c = 0; c < f.channels; ++c)
                probe.WriteSample(got[c][i], frameBytes + (i * f.channels + c) * f.width);
        EXPECT_EQ(byBlock, bySample) << f.channels << " x " << f.width;
    }
}

} // namespace
