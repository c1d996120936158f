// Interleaved audio as the benchmark passes it around: float samples in -1 .. 1 at a rate.
// Inputs are generated in float and quantised to 16 bits before any stretcher sees them,
// since the time-stretch path takes 16-bit frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Audio {
    int rate = 48000;
    int channels = 2;
    std::vector<float> data; // interleaved

    size_t frames() const
    {
        return channels > 0 ? data.size() / channels : 0;
    }
    float at(size_t frame, int channel) const
    {
        return data[frame * channels + channel];
    }
    // One channel as its own vector.
    std::vector<float> channel(int c) const;
};

// Rounds to 16 bits with clipping, and back.
std::vector<int16_t> toInt16(const std::vector<float> &samples);
std::vector<float> fromInt16(const int16_t *samples, size_t count);
// The same audio after a trip through 16-bit samples.
Audio quantised(const Audio &a);
