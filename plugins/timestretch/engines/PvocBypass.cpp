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

PvocBypass::PvocBypass() : m_leftEq(new (std::nothrow) IirEq), m_rightEq(new (std::nothrow) IirEq)
{
}

PvocBypass::~PvocBypass() = default;

void PvocBypass::Init(const PvocInitParams &p)
{
    m_keepLeadIn = p.keepLeadIn != 0;
    m_channels = p.channels;
    m_bytesPerSample = p.bitsPerSample / 8;
    m_sampleRate = static_cast<float>(p.sampleRate);
    if (p.fullReset) {
        if (m_leftEq)
            m_leftEq->Reset();
        if (m_rightEq)
            m_rightEq->Reset();
    }
}

int PvocBypass::Process(void *dest, int destCapacity, const void *src, int bytes,
                        int *leftoverBytes, void *leftoverBuffer)
{
    if (!beginProcess(dest, src, bytes, leftoverBytes))
        return 0;

    const int frameBytes = m_channels * m_bytesPerSample;
    const int wholeBytes = bytes - bytes % frameBytes;
    if (wholeBytes < bytes) {
        *leftoverBytes = bytes - wholeBytes;
        std::memmove(leftoverBuffer, static_cast<const uint8_t *>(src) + wholeBytes,
                     static_cast<size_t>(*leftoverBytes));
    }

    bool shaping = false;
    if (m_eqEnabled) {
        for (int i = 0; i < kNumBands; ++i) {
            if (m_leftEq)
                m_leftEq->SetGain(i, m_bandGains[i]);
            if (m_rightEq)
                m_rightEq->SetGain(i, m_bandGains[i]);
            if (m_bandGains[i] != 1.0f)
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
            for (int c = 0; c < m_channels; ++c) {
                float v;
                if (ReadSample(&v, consumed) > 0)
                    consumed += m_bytesPerSample;
                if (c == 0)
                    left[f] = v;
                else
                    right[f] = v;
            }
        }
        if (shaping) {
            if (m_leftEq)
                m_leftEq->Process(static_cast<int>(m_sampleRate), left, chunk * 4);
            if (m_rightEq && m_channels == 2)
                m_rightEq->Process(static_cast<int>(m_sampleRate), right, chunk * 4);
        }
        if (frameBytes * chunk + written * m_channels > destCapacity) {
            std::printf("PvocBypass::Process() dest buffer too small %d\n", destCapacity);
            return written * m_channels;
        }
        for (int f = 0; f < chunk; ++f) {
            for (int c = 0; c < m_channels; ++c) {
                const float v = (c == 0 ? left[f] : right[f]) * m_preampGain;
                WriteSample(v, m_channels * written + c * m_bytesPerSample);
            }
            written += m_bytesPerSample;
        }
    }
    return written * m_channels;
}
