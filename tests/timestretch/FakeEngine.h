// Test double of an engine: consumes whole hops of input and writes a running frame counter
// into 16-bit stereo output, so that a test can see every frame that was produced, lost or
// repeated. The hop rule follows the multi-band engine's band 0: a 4096-point frame at
// overlap 2, the analysis hop shrinking with the ratio and never above the frame.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engines/PvocBase.h"

class FakeEngine : public PvocBase {
public:
    // fixedOutFrames > 0: every call consumes all input and writes that many frames.
    explicit FakeEngine(int fixedOutFrames = 0, float fixedRatio = 0.0f, int latency = 0)
        : m_fixedOut(fixedOutFrames), m_fixedRatio(fixedRatio), m_latency(latency)
    {
    }

    int Process(void *dest, int destCapacity, const void *src, int bytes, int *leftoverBytes,
                void *leftoverBuffer) override
    {
        if (!m_initialised) {
            Init(m_params);
            m_initialised = true;
        }
        ++calls;
        maxSrcBytes = std::max(maxSrcBytes, bytes);
        *leftoverBytes = 0;
        const int frameBytes = 4;
        int16_t *out = static_cast<int16_t *>(dest);
        int written = 0;
        auto emit = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                if ((written + 1) * frameBytes > destCapacity) {
                    ++drops;
                    return;
                }
                const int16_t v = static_cast<int16_t>(counter % 30000);
                out[2 * written] = v;
                out[2 * written + 1] = v;
                ++written;
                ++counter;
            }
        };
        if (m_fixedOut > 0) {
            emit(m_fixedOut);
            return written * frameBytes;
        }
        const int hopBytes = m_ha * frameBytes;
        int pos = 0;
        while (bytes - pos >= hopBytes) {
            emit(m_outPerHop);
            pos += hopBytes;
        }
        *leftoverBytes = bytes - pos;
        std::memcpy(leftoverBuffer, static_cast<const uint8_t *>(src) + pos,
                    static_cast<size_t>(*leftoverBytes));
        return written * frameBytes;
    }

    void Flush() override
    {
        ++flushes;
    }
    int HopBytes() override
    {
        return m_ha * 4;
    }
    int Reserved1() override
    {
        return 0;
    }
    float CurrentRatio() override
    {
        return m_fixedRatio > 0.0f ? m_fixedRatio : m_stretchRatio / m_pitchRatio;
    }
    int Latency() override
    {
        return m_latency;
    }

    void Init(const PvocInitParams &p) override
    {
        inits.push_back(p);
        m_channels = p.channels;
        m_bytesPerSample = p.bitsPerSample / 8;
        m_pitchRatio = static_cast<float>(std::pow(2.0, p.pitchSemitones * 0.083333336f));
        const float n = 4096.0f;
        m_ha = static_cast<int>(n / std::max(2.0f * p.timeFactor * m_pitchRatio, 1.0f));
        const int hs = 2048;
        m_stretchRatio = static_cast<float>(hs) / static_cast<float>(m_ha);
        m_outPerHop = static_cast<int>(static_cast<float>(hs) / m_pitchRatio);
    }

    // Public views for the tests.
    using PvocBase::ApplyEq;
    int hop() const
    {
        return m_ha;
    }
    int outPerHop() const
    {
        return m_outPerHop;
    }
    bool isInitialised() const
    {
        return m_initialised;
    }
    float *work(int i) const
    {
        return m_workBuffers[i];
    }
    const PvocInitParams &pending() const
    {
        return m_params;
    }

    std::vector<PvocInitParams> inits;
    int flushes = 0;
    int calls = 0;
    int drops = 0;
    int maxSrcBytes = 0;
    long long counter = 0;

private:
    int m_fixedOut;
    float m_fixedRatio;
    int m_latency;
    int m_ha = 1024;
    int m_outPerHop = 1024;
};
