// The engine that leaves stretching and transposing to the phase-vocoder kit (SvpKit): it
// feeds interleaved float frames in small blocks and fetches what the kit has ready. The
// stretch is the time factor; the transposition is semitones x 100 cents; the engine itself
// resamples nothing. The equaliser runs on the fetched frames in the time domain (two band
// filter banks, as in the bypass engine), then the preamp.
//
// Without a kit instance (the kit refused the format) the input passes through with the
// equaliser at ratio 1.0 and latency 0, so that the clock follows the sound.
//
// Latency: what the kit holds, in input frames (the kit counts it). Channels 1 or 2; samples
// of 1, 2 or 4 bytes. A full Init makes a new kit instance (which allocates); Process and
// Flush allocate nothing of their own. Everything runs on the audio thread that feeds the
// slow-down unit.
#pragma once

#include <memory>
#include <vector>

#include "engines/PvocBase.h"
#include "engines/SvpKit.h"
#include "dsp/IirEq.h"

class PvocTransPre : public PvocBase {
public:
    static constexpr int kBufferFloats = 50000;

    // Over Rubber Band.
    PvocTransPre();
    // Over the given kit (tests).
    explicit PvocTransPre(std::unique_ptr<SvpKit> kit);
    ~PvocTransPre() override;

    // Consumes whole blocks of blockFrames() frames and hands the rest back as leftover. A
    // format Init refused consumes the block and writes nothing. When dest cannot take all the
    // kit has ready it prints a message, writes what fits, leaves the rest in the kit and hands
    // the input not yet fed back as leftover.
    int Process(void *dest, int destCapacity, const void *src, int srcBytes, int *leftoverBytes,
                void *leftoverBuffer) override;
    // Ends the kit's input once and drops what comes back; the unit then replaces the instance.
    void Flush() override;
    int HopBytes() override;
    int Reserved1() override
    {
        return 0;
    }
    // The time factor (whatever the pitch), 1.0 without a kit instance.
    float CurrentRatio() override;
    int Latency() override;
    void Init(const PvocInitParams &p) override;

    int blockFrames() const
    {
        return m_blockFrames;
    }
    bool hasKitInstance() const
    {
        return m_kitInstance != nullptr;
    }

private:
    void createInstance(int fftSize, double a, double b);
    bool loadEqualiser();
    // Writes frames (interleaved, in m_frameBuffer) through the equaliser; false when dest
    // cannot take them.
    bool emit(int frames, int destCapacity, int *written, bool shaping);
    // Fetches and writes up to `ready` frames; false when dest filled up first.
    bool drain(int ready, int destCapacity, int *written, bool shaping);

    std::unique_ptr<SvpKit> m_kit;
    SvpInstance *m_kitInstance = nullptr;
    int m_windowLength = 3500;
    int m_blockFrames = 218;
    double m_transCents = 100.0;
    uint8_t m_stereoHint = 1;
    int m_presetWord = 1;
    uint8_t m_leadIn = 0;
    bool m_flushed = false;
    std::vector<float> m_frameBuffer;
    int m_bufferCapacity = kBufferFloats;
    IirEq m_leftEq;
    IirEq m_rightEq;
};
