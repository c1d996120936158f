/*
 * Wraps a SoundTouch instance. start creates a fresh one set to the rate, channel count, tempo and
 * pitch. processFloat puts each interleaved block in, then pulls output until none is left or
 * kOutFrames are filled. process routes int16 blocks through processThroughFloat with the m_in and
 * m_out buffers.
 */
#include "SoundTouchPeer.h"

#include <algorithm>
#include <cmath>

#include <soundtouch/SoundTouch.h>

namespace {
// Output capacity per call, in frames; the pull loop stops once it is full.
constexpr int kOutFrames = 1 << 17;
}

SoundTouchPeer::SoundTouchPeer() = default;

SoundTouchPeer::~SoundTouchPeer() = default;

bool SoundTouchPeer::start(const StretchSetup &setup)
{
    m_st = std::make_unique<soundtouch::SoundTouch>();
    m_channels = setup.channels;
    m_st->setSampleRate(static_cast<unsigned>(setup.rate));
    m_st->setChannels(static_cast<unsigned>(setup.channels));
    // Tempo is the inverse of the time factor: a factor of 2 gives tempo 0.5, so the output runs
    // twice as long.
    m_st->setTempo(1.0 / setup.timeFactor);
    m_st->setPitchSemiTones(setup.semitones);
    m_in.assign(static_cast<size_t>(setup.blockFrames) * m_channels, 0.0f);
    m_outFloat.assign(static_cast<size_t>(kOutFrames) * m_channels, 0.0f);
    m_out.assign(m_outFloat.size(), 0);
    return true;
}

int SoundTouchPeer::processFloat(const float *in, int frames, const float **out)
{
    m_st->putSamples(in, static_cast<unsigned>(frames));
    int total = 0;
    while (total < kOutFrames) {
        const int got = static_cast<int>(
            m_st->receiveSamples(m_outFloat.data() + static_cast<size_t>(total) * m_channels,
                                 static_cast<unsigned>(kOutFrames - total)));
        if (got <= 0)
            break;
        total += got;
    }
    *out = m_outFloat.data();
    return total;
}

int SoundTouchPeer::process(const int16_t *in, int frames, const int16_t **out)
{
    return processThroughFloat(m_channels, in, frames, m_in, m_out, out);
}

double SoundTouchPeer::reportedLatency()
{
    return m_st->getSetting(SETTING_INITIAL_LATENCY) -
           m_st->getSetting(SETTING_NOMINAL_OUTPUT_SEQUENCE) / 2.0;
}
