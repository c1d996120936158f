// Pass-through engine.
// 1. Run a pending Init; hand a trailing partial frame back as leftover.
// 2. With the equaliser on, load the band gains into both filters; shape only when a band
//    differs from 1 (the bank with all gains 1 is not transparent).
// 3. In chunks of at most 1000 frames: channel 0 into L, further channels into R (a third
//    overwrites the second), filter, check the destination, write L or R times the preamp.
#include "engines/PvocBypass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

PvocBypass::PvocBypass() : leftEq(new (std::nothrow) IirEq), rightEq(new (std::nothrow) IirEq) {}

PvocBypass::~PvocBypass() = default;

void PvocBypass::Init(const PvocInitParams &p)
{
    keepLeadIn = p.keepLeadIn != 0;
    channels = p.channels;
    bytesPerSample = p.bitsPerSample / 8;
    sampleRate = static_cast<float>(p.sampleRate);
    if (p.fullReset) {
        if (leftEq)
            leftEq->Reset();
        if (rightEq)
            rightEq->Reset();
    }
}

int PvocBypass::Process(void *dest, int destCapacity, const void *src, int bytes,
                        int *leftoverBytes, void *leftoverBuffer)
{
    if (!initialised) {
        Init(params);
        initialised = true;
    }
    SetIo(dest, src, bytes, bytesPerSample);
    *leftoverBytes = 0;
    if (!formatSupported() || bytes <= 0)
        return 0;

    const int frameBytes = channels * bytesPerSample;
    const int wholeBytes = bytes - bytes % frameBytes;
    if (wholeBytes < bytes) {
        *leftoverBytes = bytes - wholeBytes;
        std::memmove(leftoverBuffer, static_cast<const uint8_t *>(src) + wholeBytes,
                     static_cast<size_t>(*leftoverBytes));
    }

    bool shaping = false;
    if (eqEnabled) {
        for (int i = 0; i < kNumBands; ++i) {
            if (leftEq)
                leftEq->SetGain(i, bandGains[i]);
            if (rightEq)
                rightEq->SetGain(i, bandGains[i]);
            if (bandGains[i] != 1.0f)
                shaping = true;
        }
    }

    float left[kChunkFrames];
    float right[kChunkFrames];
    int consumed = 0;
    int written = 0; // bytes per channel so far
    while (consumed < wholeBytes) {
        const int chunk = std::min(kChunkFrames, (wholeBytes - consumed) / frameBytes);
        for (int f = 0; f < chunk; ++f) {
            for (int c = 0; c < channels; ++c) {
                float v;
                if (ReadSample(&v, consumed) > 0)
                    consumed += bytesPerSample;
                if (c == 0)
                    left[f] = v;
                else
                    right[f] = v;
            }
        }
        if (shaping) {
            if (leftEq)
                leftEq->Process(static_cast<int>(sampleRate), left, chunk * 4);
            if (rightEq && channels == 2)
                rightEq->Process(static_cast<int>(sampleRate), right, chunk * 4);
        }
        if (frameBytes * chunk + written * channels > destCapacity) {
            std::printf("PvocBypass::Process() dest buffer too small %d\n", destCapacity);
            return written * channels;
        }
        for (int f = 0; f < chunk; ++f) {
            for (int c = 0; c < channels; ++c) {
                const float v = (c == 0 ? left[f] : right[f]) * preampGain;
                WriteSample(v, channels * written + c * bytesPerSample);
            }
            written += bytesPerSample;
        }
    }
    return written * channels;
}
