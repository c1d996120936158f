// The record the slow-down unit hands an engine on a full Init, for driving engines directly.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engines/PvocInitParams.h"

inline PvocInitParams engineParams(int rate, int quality, float factor, float semitones = 0.0f,
                                   int channels = 2, int keepLeadIn = 0)
{
    PvocInitParams p;
    p.keepLeadIn = static_cast<uint8_t>(keepLeadIn);
    p.reinit = 1;
    p.unityTime = 1;
    p.timeFactor = factor;
    p.pitchSemitones = semitones;
    p.bitsPerSample = 16;
    p.sampleRate = rate;
    p.quality = quality;
    p.channels = channels;
    const int32_t options[6] = {3, 2, 2, 2, 1, 2};
    std::copy(options, options + 6, p.engineOptions);
    return p;
}
