// The Rubber Band library in real-time mode, fed the component's blocks. Set up the way
// its documentation asks of a real-time host: the preferred start pad of silence goes in
// first and the start delay is dropped from the output, so output lines up with input.
// Since the host drops the start delay, the adapter reports no latency of its own: what
// Rubber Band holds shows as the measured latency.
#pragma once

#include <memory>
#include <vector>

#include "Stretcher.h"

namespace RubberBand {
class RubberBandStretcher;
}

class RubberBandPeer : public Stretcher {
public:
    enum class Engine {
        R2Default,  // the faster engine with its default (crisp) transients
        R2Smooth,   // the faster engine with smooth transients
        R3,         // the finer engine
        R2Together, // the faster engine, default transients, channels processed together
        R3Together, // the finer engine, channels processed together
    };

    explicit RubberBandPeer(Engine engine);
    ~RubberBandPeer() override;

    bool start(const StretchSetup &setup) override;
    int process(const int16_t *in, int frames, const int16_t **out) override;
    double reportedLatency() override;
    bool takesFloat() const override
    {
        return true;
    }
    int processFloat(const float *in, int frames, const float **out) override;

private:
    void collect();

    Engine m_engine;
    std::unique_ptr<RubberBand::RubberBandStretcher> m_rb;
    int m_channels = 2;
    double m_timeFactor = 1.0;
    long m_toDrop = 0;
    std::vector<std::vector<float>> m_inPlanar, m_outPlanar;
    std::vector<float *> m_inPtr, m_outPtr;
    std::vector<float> m_outInterleaved, m_in;
    std::vector<int16_t> m_out;
    int m_outFrames = 0;
};
