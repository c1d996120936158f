// The engine that leaves stretching and transposing to the phase-vocoder kit (SvpKit): it
// feeds interleaved float frames in small blocks and fetches what the kit has ready. The
// stretch is the time factor; the transposition is semitones x 100 cents; the engine itself
// resamples nothing. The kit has no hook into its spectra, so the equaliser step (ApplyEq:
// the spectral curve and the preamp) runs on the fetched frames in a short-time FFT of half
// the kit's FFT size (ShortTimeEq), which is transparent while the curve and preamp are flat.
// It delays the stretched sound by its frame (2048 frames at 44.1 and 48 kHz).
//
// Without a kit instance (the kit refused the format) the input passes through with the
// preamp alone at ratio 1.0 and latency 0, so that the clock follows the sound.
//
// Latency: what the kit holds (the kit counts it) plus what the equaliser holds, in input
// frames at the current stretch. Channels 1 or 2; samples of 1, 2 or 4 bytes. A full Init
// makes a new kit instance and plans the equaliser's transform (both may allocate); Process
// and Flush allocate nothing of their own. Everything runs on the audio thread that feeds
// the slow-down unit.
#pragma once

#include <memory>
#include <vector>

#include "engines/PvocBase.h"
#include "engines/SvpKit.h"
#include "dsp/ShortTimeEq.h"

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
    // The equaliser's spectral step: ApplyEq on the real and on the imaginary parts.
    static void equaliseSpectrum(void *self, float *spectrum, int size, int channel);
    // Writes frames (interleaved, in m_frameBuffer), through the equaliser when the kit has an
    // instance, else with the preamp alone; false when dest cannot take them.
    bool emit(int frames, int destCapacity, int *written);
    // Fetches and writes up to `ready` frames; false when dest filled up first.
    bool drain(int ready, int destCapacity, int *written);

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
    ShortTimeEq m_eq;
};
