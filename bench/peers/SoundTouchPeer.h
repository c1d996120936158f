// The SoundTouch library (WSOLA) with its default settings, fed the component's blocks as
// float frames (converted outside the timed loop).
#pragma once

#include <memory>
#include <vector>

#include "Stretcher.h"

namespace soundtouch {
class SoundTouch;
}

class SoundTouchPeer : public Stretcher {
public:
    SoundTouchPeer();
    ~SoundTouchPeer() override;

    bool start(const StretchSetup &setup) override;
    int process(const int16_t *in, int frames, const int16_t **out) override;
    // Its documented average latency: initial latency less half an output sequence.
    double reportedLatency() override;
    bool takesFloat() const override
    {
        return true;
    }
    int processFloat(const float *in, int frames, const float **out) override;

private:
    std::unique_ptr<soundtouch::SoundTouch> m_st;
    int m_channels = 2;
    std::vector<float> m_in, m_outFloat;
    std::vector<int16_t> m_out;
};
