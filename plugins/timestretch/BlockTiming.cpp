/*
 * Pure helpers for the time-stretch audio path: frame sizes, block lengths, 90 kHz tick
 * conversions, the mapper's audio rate and a guarded ratio. They hold no state, so any call order
 * is fine.
 */
#include "BlockTiming.h"

#include <algorithm>
#include <cmath>

#include "engines/DVDSlowDown.h"

namespace BlockTiming {

int channelsForMode(uint32_t mode)
{
    switch (mode) {
    case 0x04:
        return 1;
    case 0x08:
        return 2;
    case 0x10:
        return 4;
    case 0x20:
    case 0x40:
    case 0x80:
        return 6;
    default:
        return 0;
    }
}

int bytesPerFrame(uint32_t bits, int channels)
{
    if (channels <= 0 || bits < 8 || bits > 64)
        return 0;
    // Integer division drops partial bytes: 24 bits in stereo gives 6 bytes per frame, and 12 bits
    // gives 1 per channel.
    return static_cast<int>(bits / 8) * channels;
}

double clampTimeFactor(double value, double previous)
{
    // std::clamp would pass NaN through because every comparison with it fails, so NaN is caught
    // first.
    if (std::isnan(value))
        return previous;
    return std::clamp(value, kMinTimeFactor, kMaxTimeFactor);
}

double clampPitch(double value, double previous)
{
    if (std::isnan(value))
        return previous;
    return std::clamp(value, kMinPitch, kMaxPitch);
}

int blockFrames(uint32_t rate, double factor, int frameBytes)
{
    // At 48000 Hz, a factor of 1 gives 960 frames and a factor of 2 gives 480. The buffer bound
    // can only lower this, and never below 1.
    const float wanted = static_cast<float>(0.02 / factor) * static_cast<float>(rate);
    int64_t frames = wanted >= 1.0f ? static_cast<int64_t>(wanted) : 1;
    if (frameBytes > 0) {
        // The release of a block is at most trunc(frames x factor x margin) frames.
        const double releaseBytes =
            frameBytes * std::max(factor, 1.0) * double{DVDSlowDown::kReleaseMargin};
        const int64_t bound = static_cast<int64_t>(kBlockBufferBytes / releaseBytes) - 1;
        frames = std::min(frames, bound);
    }
    return static_cast<int>(std::max<int64_t>(frames, 1));
}

int64_t ticksForFrames(int64_t frames, uint32_t rate)
{
    // 960 frames at 48000 Hz span 1800 ticks.
    return rate ? frames * 90000 / rate : 0;
}

int64_t outputTicks(int64_t outFrames, uint32_t rate, double ratio)
{
    if (!rate)
        return 0;
    // 960 output frames at 48000 Hz with ratio 2 span 900 ticks.
    return static_cast<int64_t>(static_cast<double>(outFrames) * 90000.0 / rate / ratio);
}

int64_t latencyTicks(int latencyFrames, uint32_t rate)
{
    if (!rate || latencyFrames <= 0)
        return 0;
    return static_cast<int64_t>(latencyFrames) * 90000 / rate;
}

int64_t audioRate(uint32_t rate, double ratio)
{
    if (!rate)
        return 0;
    // 2949120000 is 90000 x 32768. At 48000 Hz this gives 61440, and ratio 2 halves it to 30720.
    const int64_t normal = INT64_C(2949120000) / rate;
    return static_cast<int64_t>(static_cast<double>(normal) / ratio);
}

double usableRatio(double ratio)
{
    // Accepts ratios from 0.25 to 8, twice as wide as the time-factor range on each side.
    if (!std::isfinite(ratio) || ratio < kMinTimeFactor / 2 || ratio > kMaxTimeFactor * 2)
        return 1.0;
    return ratio;
}

} // namespace BlockTiming
