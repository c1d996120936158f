/*
 * Converts float samples to 16-bit integers by scaling by 32768, rounding and clamping, and back
 * by dividing. It also pulls one channel out of interleaved data, and quantised chains both
 * conversions so a signal carries exactly the error of a 16-bit path.
 */
#include "Audio.h"

#include <algorithm>
#include <cmath>

std::vector<float> Audio::channel(int c) const
{
    std::vector<float> out(frames());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = data[i * channels + c];
    return out;
}

std::vector<int16_t> toInt16(const std::vector<float> &samples)
{
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float v = std::round(samples[i] * 32768.0f);
        // The clamp comes after scaling, so 1.0 scales to 32768 and clips to 32767, while -1.0
        // stays at -32768.
        out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
    return out;
}

std::vector<float> fromInt16(const int16_t *samples, size_t count)
{
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = samples[i] / 32768.0f;
    return out;
}

Audio quantised(const Audio &a)
{
    Audio q = a;
    const std::vector<int16_t> s = toInt16(a.data);
    q.data = fromInt16(s.data(), s.size());
    return q;
}
