// The engine that does not stretch: applies the band-pass equaliser (when it is on and some
// band differs from 1) and the preamp, and copies. Ratio 1.0, latency 0.
#pragma once

#include <memory>

#include "engines/PvocBase.h"
#include "dsp/IirEq.h"

class PvocBypass : public PvocBase {
public:
    static constexpr int kChunkFrames = 1000;

    PvocBypass();
    ~PvocBypass() override;

    // Consumes every whole frame and writes as many; a trailing partial frame goes back as
    // leftover. A format Init refused (see formatSupported) consumes the block and writes
    // nothing. When dest cannot take the next chunk it prints a message and answers what it
    // has written; the rest of the block is lost.
    int Process(void *dest, int destCapacity, const void *src, int srcBytes, int *leftoverBytes,
                void *leftoverBuffer) override;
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
    void Init(const PvocInitParams &p) override;

private:
    std::unique_ptr<IirEq> m_leftEq;  // first channel, null when it could not be made
    std::unique_ptr<IirEq> m_rightEq; // second channel
};
