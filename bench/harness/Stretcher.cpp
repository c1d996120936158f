/*
 * Converts a 16-bit block to float at 1/32768 scale, runs processFloat(), and rounds the float
 * output back into clamped 16-bit samples.
 */
#include "Stretcher.h"

#include <algorithm>
#include <cmath>

int Stretcher::processThroughFloat(int channels, const int16_t *in, int frames,
                                   std::vector<float> &floatIn, std::vector<int16_t> &sixteenOut,
                                   const int16_t **out)
{
    for (int i = 0; i < frames * channels; ++i)
        floatIn[i] = in[i] / 32768.0f;
    const float *got = nullptr;
    const int total = processFloat(floatIn.data(), frames, &got);
    for (int i = 0; i < total * channels; ++i) {
        // The clamp matters at full scale: 1.0 becomes 32768, which clamps to 32767, while -1.0
        // gives -32768.
        const float v = std::round(got[i] * 32768.0f);
        sixteenOut[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
    *out = sixteenOut.data();
    return total;
}
