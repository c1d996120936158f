// Our time-stretch core, DVDSlowDown with one engine type and quality, fed as the
// component feeds it: 16-bit stereo blocks into an output buffer of the component's size.
#pragma once

#include <memory>
#include <vector>

#include "Stretcher.h"

class DVDSlowDown;

class OursStretcher : public Stretcher {
public:
    OursStretcher(int engineType, int quality);
    ~OursStretcher() override;

    bool start(const StretchSetup &setup) override;
    int process(const int16_t *in, int frames, const int16_t **out) override;
    double reportedLatency() override;

private:
    int m_type;
    int m_quality;
    std::unique_ptr<DVDSlowDown> m_unit;
    std::vector<int16_t> m_out;
    int m_channels = 2;
};
