/*
 * Adapts DVDSlowDown to the Stretcher interface: start makes a fresh unit per stream and sizes a
 * reused output buffer to the component's block buffer, and process points the caller at that
 * buffer, which the next call overwrites. start must come before process and reportedLatency.
 */
#include "OursStretcher.h"

#include "BlockTiming.h"
#include "engines/DVDSlowDown.h"

OursStretcher::OursStretcher(int engineType, int quality) : m_type(engineType), m_quality(quality)
{
}

OursStretcher::~OursStretcher() = default;

bool OursStretcher::start(const StretchSetup &setup)
{
    m_unit = std::make_unique<DVDSlowDown>(m_type, m_quality);
    m_channels = setup.channels;
    m_out.assign(BlockTiming::kBlockBufferBytes / sizeof(int16_t), 0);
    return m_unit->Init(1, setup.rate, 16, setup.channels, static_cast<float>(setup.timeFactor),
                        static_cast<float>(setup.semitones));
}

int OursStretcher::process(const int16_t *in, int frames, const int16_t **out)
{
    int outFrames = 0;
    m_unit->ProcessSamples(in, frames, m_out.data(), BlockTiming::kBlockBufferBytes, &outFrames);
    *out = m_out.data();
    return outFrames;
}

double OursStretcher::reportedLatency()
{
    return m_unit->Latency();
}
