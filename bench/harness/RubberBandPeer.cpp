/*
 * Adapts Rubber Band's real-time stretcher to the Stretcher interface. start() chooses the engine
 * flags, sizes every planar and interleaved buffer once, feeds in the preferred start pad of
 * silence and records the start delay to drop. Each processFloat() call splits the block into
 * planar buffers and hands it to Rubber Band. collect() then drains what is ready into one
 * interleaved buffer, skipping frames until the start delay is used up. process() reaches the same
 * path through processThroughFloat's 16-bit conversions.
 */
#include "RubberBandPeer.h"

#include <algorithm>
#include <cmath>

#include <rubberband/RubberBandStretcher.h>

namespace {
// Output room per block: several analysis hops of the longest windows at ratio 4.
constexpr int kOutFrames = 1 << 17;
} // namespace

RubberBandPeer::RubberBandPeer(Engine engine) : m_engine(engine) {}

RubberBandPeer::~RubberBandPeer() = default;

bool RubberBandPeer::start(const StretchSetup &setup)
{
    using RB = RubberBand::RubberBandStretcher;
    // Real-time mode for every engine; each case only adds the engine and its transient or channel
    // flags.
    RB::Options options = RB::OptionProcessRealTime;
    switch (m_engine) {
    case Engine::R2Default:
        options |= RB::OptionEngineFaster;
        break;
    case Engine::R2Smooth:
        options |= RB::OptionEngineFaster | RB::OptionTransientsSmooth;
        break;
    case Engine::R3:
        options |= RB::OptionEngineFiner;
        break;
    case Engine::R2Together:
        options |= RB::OptionEngineFaster | RB::OptionChannelsTogether;
        break;
    case Engine::R3Together:
        options |= RB::OptionEngineFiner | RB::OptionChannelsTogether;
        break;
    }
    m_channels = setup.channels;
    m_timeFactor = setup.timeFactor;
    // The pitch scale comes from semitones: +12 gives 2^(12/12) = 2.0, -12 gives 0.5, 0 leaves
    // pitch alone.
    m_rb = std::make_unique<RB>(static_cast<size_t>(setup.rate), static_cast<size_t>(m_channels),
                                options, setup.timeFactor, std::pow(2.0, setup.semitones / 12.0));
    // At least 4096 frames. processFloat() must not be given more frames than this, since the
    // planar input buffers hold only maxBlock frames.
    const int maxBlock = std::max(setup.blockFrames, 4096);
    m_rb->setMaxProcessSize(static_cast<size_t>(maxBlock));
    // The input buffers start as zeros, so the start-pad loop below feeds silence through m_inPtr.
    m_inPlanar.assign(m_channels, std::vector<float>(maxBlock, 0.0f));
    m_outPlanar.assign(m_channels, std::vector<float>(kOutFrames, 0.0f));
    m_inPtr.resize(m_channels);
    m_outPtr.resize(m_channels);
    for (int c = 0; c < m_channels; ++c) {
        m_inPtr[c] = m_inPlanar[c].data();
        m_outPtr[c] = m_outPlanar[c].data();
    }
    // m_in and m_out are the float input and 16-bit output that processThroughFloat converts
    // through; they are sized here so the timed loop does not allocate.
    m_out.assign(static_cast<size_t>(kOutFrames) * m_channels, 0);
    m_outInterleaved.assign(static_cast<size_t>(kOutFrames) * m_channels, 0.0f);
    m_in.assign(static_cast<size_t>(maxBlock) * m_channels, 0.0f);

    // The start pad, in blocks no larger than the process size.
    long pad = static_cast<long>(m_rb->getPreferredStartPad());
    // The pad goes in chunks of at most maxBlock, e.g. a pad of 5000 with maxBlock 4096 goes in as
    // 4096 then 904.
    while (pad > 0) {
        const long n = std::min<long>(pad, maxBlock);
        m_rb->process(m_inPtr.data(), static_cast<size_t>(n), false);
        pad -= n;
    }
    // What the pad produced is collected, and dropped, with the first block.
    m_toDrop = static_cast<long>(m_rb->getStartDelay());
    m_outFrames = 0;
    return true;
}

void RubberBandPeer::collect()
{
    for (;;) {
        const int available = m_rb->available();
        // Room is counted from m_outFrames, which processFloat() resets for each block, so one
        // block returns at most kOutFrames frames.
        const int room = kOutFrames - m_outFrames;
        if (available <= 0 || room <= 0)
            return;
        const int n = std::min(available, room);
        for (int c = 0; c < m_channels; ++c)
            m_outPtr[c] = m_outPlanar[c].data();
        const int got = static_cast<int>(m_rb->retrieve(m_outPtr.data(), static_cast<size_t>(n)));
        int from = 0;
        // Dropped frames come off the front of a retrieval, e.g. 3000 left to drop and 2048
        // retrieved: all 2048 are dropped and 952 carry over to the next retrieval.
        if (m_toDrop > 0) {
            from = static_cast<int>(std::min<long>(m_toDrop, got));
            m_toDrop -= from;
        }
        for (int i = from; i < got; ++i) {
            for (int c = 0; c < m_channels; ++c)
                m_outInterleaved[static_cast<size_t>(m_outFrames) * m_channels + c] =
                    m_outPlanar[c][i];
            ++m_outFrames;
        }
        // Stops when Rubber Band reports frames available but hands none over; without this the
        // loop would spin.
        if (got <= 0)
            return;
    }
}

int RubberBandPeer::processFloat(const float *in, int frames, const float **out)
{
    // Planar copy of this block; frames must not exceed the maxBlock set in start().
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < m_channels; ++c)
            m_inPlanar[c][i] = in[i * m_channels + c];
    m_rb->process(m_inPtr.data(), static_cast<size_t>(frames), false);
    // Output is per block: the pointer handed back covers only what this call collected.
    m_outFrames = 0;
    collect();
    *out = m_outInterleaved.data();
    return m_outFrames;
}

int RubberBandPeer::process(const int16_t *in, int frames, const int16_t **out)
{
    return processThroughFloat(m_channels, in, frames, m_in, m_out, out);
}

double RubberBandPeer::reportedLatency()
{
    // The start delay was dropped by the host; nothing else is reported.
    return NAN;
}
