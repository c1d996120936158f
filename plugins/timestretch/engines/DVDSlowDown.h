// The slow-down unit: stands between the time-stretch component's fixed-size blocks and the
// rhythm of its engine. It puts the input the engine left over last time in front of each
// block, collects the engine's output in a FIFO and releases per block at most 1.01 times
// the block's length stretched by the ratio the engine really applies, keeping the rest.
//
// A unit has no engine when the FFT set-up fails, the type has no engine in this build (see
// EngineFactory.h) or memory runs out; it then also refuses sample formats the engines do
// not take (widths other than 8, 16 or 32 bits, channel counts other than 1 or 2). Without
// an engine, or after a refused Init, ProcessSamples passes the block through unchanged,
// CurrentRatio answers 1.0 and Latency 0.
//
// Buffers are allocated with the unit; ProcessSamples allocates nothing. All calls come from
// the audio thread of the component (SetEQ between blocks).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engines/PvocBase.h"
#include "engines/PvocInitParams.h"

class DVDSlowDown {
public:
    static constexpr int kWorkBytes = 192400;
    static constexpr int kLeftoverBytes = 80000;
    static constexpr int kFifoBytes = 769600;
    // A block releases at most this share above its length stretched by the ratio. The
    // component sizes its blocks by it so that a release always fits its output buffer.
    static constexpr float kReleaseMargin = 1.01f;

    // type: the engine-type setting (0 PvocOld, 1 PvocNew, 2 PvocMulti, 3 PvocTransPre,
    // 4 PvocBypass); quality: 0 .. 2, handed to the engine.
    DVDSlowDown(int type, int quality);
    // The same with an engine made by the caller (null: no engine).
    DVDSlowDown(std::unique_ptr<PvocBase> engine, int type, int quality);
    ~DVDSlowDown();
    DVDSlowDown(const DVDSlowDown &) = delete;
    DVDSlowDown &operator=(const DVDSlowDown &) = delete;

    // reinit nonzero: a full re-initialisation (the engine is flushed, leftover and FIFO
    // emptied, the engine initialised at once). Zero: a live update that the engine takes
    // over in its next Process; a unit not yet fully initialised treats it as a full one.
    // Answers false when the unit has no engine or refuses the format.
    bool Init(int reinit, int rate, int bits, int channels, float timeFactor, float pitchSemitones);

    // One block of frames in; up to destCapacity bytes of whole frames out, their count in
    // *outFrames.
    void ProcessSamples(const void *src, int frames, void *dest, int destCapacity, int *outFrames);

    // The engine's latency plus the output and input held back, in input frames.
    int Latency();
    // The duration factor the engine applies.
    float CurrentRatio();
    // enable: equaliser on; preamp: linear, used only while enabled; gains: seven bands.
    void SetEQ(bool enable, float preamp, const float gains[7]);

    bool hasEngine() const
    {
        return m_engine != nullptr;
    }
    // An engine took the format of the last Init: blocks go through it.
    bool isProcessing() const
    {
        return m_ready;
    }
    int fifoFill() const
    {
        return m_fifoBytes;
    }
    int leftoverFill() const
    {
        return m_leftoverBytes;
    }
    int frameBytes() const
    {
        return m_bytesPerFrame;
    }
    const PvocInitParams &initParams() const
    {
        return m_params;
    }

private:
    // The ratio output is released by: the engine's, else the requested time factor.
    float releaseRatio();
    void passThrough(const void *src, int frames, void *dest, int destCapacity, int *outFrames);

    PvocInitParams m_params;
    std::unique_ptr<PvocBase> m_engine;
    float m_timeFactor = 0.0f;
    float m_pitchSemitones = 0.0f;
    int m_quality;
    int m_leftoverBytes = 0;
    std::vector<uint8_t> m_workBuffer;
    std::vector<uint8_t> m_leftoverBuffer;
    std::vector<uint8_t> m_fifo;
    int m_fifoBytes = 0;
    int m_type;
    int m_bytesPerFrame = 4;
    bool m_ready = false;
};
