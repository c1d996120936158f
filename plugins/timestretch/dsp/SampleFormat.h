// Conversions between the engines' floats and the three sample formats of the audio path:
// unsigned 8-bit, signed 16-bit and 32-bit float, all in -1 .. 1 full scale.
#pragma once

#include <cstdint>
#include <cstring>

// (b - 128) / 128.
inline float U8ToFloat(uint8_t b)
{
    return static_cast<float>(static_cast<int>(b) - 128) * 0.0078125f;
}

// v * 128 + 128, 255 above 255, else truncated and not below 0.
inline uint8_t FloatToU8(float v)
{
    const float x = v * 128.0f + 128.0f;
    if (x > 255.0f)
        return 255;
    return static_cast<uint8_t>(x > 0.0f ? x : 0.0f);
}

// s / 32768 exactly: 384 + s/32768 is a float whose last place is 1/32768.
inline float S16ToFloat(int16_t s)
{
    uint32_t bits = 0x43C00000u + static_cast<uint32_t>(static_cast<int32_t>(s));
    float biased;
    std::memcpy(&biased, &bits, sizeof biased);
    return biased - 384.0f;
}

// v * 32768 rounded to nearest, ties to even, clamped to -32768 .. 32767: the addition of
// the 384 bias does the rounding and the sample sits in the sum's low 16 bits.
inline int16_t FloatToS16(float v)
{
    const float biased = v + 384.0f;
    if (biased > 384.0f + 32767.0f / 32768.0f)
        return 32767;
    if (biased < 383.0f)
        return -32768;
    uint32_t bits;
    std::memcpy(&bits, &biased, sizeof bits);
    return static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFFu));
}

// Clamped to -1 .. 1.
inline float ClampFloatSample(float v)
{
    return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
}
