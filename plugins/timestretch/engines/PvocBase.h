// Base of the time-stretch and pitch engines driven by DVDSlowDown.
//
// An engine turns interleaved frames (unsigned 8-bit, signed 16-bit or float, 1 or 2
// channels) into interleaved frames of the same format, stretched by the time factor and
// shifted by the pitch. The base holds what every engine shares: sample access for the
// block at hand, the equaliser settings and the spectral equaliser step, the FFT wrapper,
// aligned work buffers and the engine's copy of the unit's parameter record.
//
// Init protocol: InitFull runs Init at once with fullReset set in the copy; Update only
// stores the record and clears `initialised`, and the engine's next Process calls
// Init(params) (fullReset clear) and sets `initialised` before it works.
//
// Threads: everything runs on the audio thread that feeds the unit, including the equaliser
// setters, which the unit calls between blocks.
#pragma once

#include <cstdint>

#include "engines/PvocInitParams.h"
#include "dsp/RealFft.h"
#include "dsp/SpectralEq.h"

class PvocBase {
public:
    static constexpr int kNumBands = 7;
    static constexpr int kWorkFloats = 8192;

    PvocBase();
    virtual ~PvocBase();
    PvocBase(const PvocBase &) = delete;
    PvocBase &operator=(const PvocBase &) = delete;

    // Reads srcBytes bytes of interleaved frames from src and writes frames to dest, never
    // more than destCapacity bytes. Stores the input bytes not consumed in leftoverBuffer
    // and their count in *leftoverBytes (never more than srcBytes; the caller gives the
    // buffer room for that). Answers the bytes written.
    virtual int Process(void *dest, int destCapacity, const void *src, int srcBytes,
                        int *leftoverBytes, void *leftoverBuffer) = 0;
    // Drops what the engine holds; the unit calls it first in a full Init.
    virtual void Flush() {}
    // Input bytes per analysis hop (nothing in the player calls it).
    virtual int HopBytes() = 0;
    virtual int Reserved1() = 0;
    // The duration factor the engine applies, after its quantisation or clamping.
    virtual float CurrentRatio() = 0;
    // Latency in input frames.
    virtual int Latency() = 0;
    virtual int Reserved2()
    {
        return 0;
    }
    virtual void Init(const PvocInitParams &p) = 0;

    void InitFull(const PvocInitParams &p);
    void Update(const PvocInitParams &p);

    // Equaliser settings, set by the unit between blocks.
    void setEqEnabled(bool on)
    {
        eqEnabled = on;
    }
    void setPreampGain(float gain)
    {
        preampGain = gain;
    }
    void SetBandGain(int band, float gain);
    bool isEqEnabled() const
    {
        return eqEnabled;
    }
    float preampLevel() const
    {
        return preampGain;
    }
    float bandGain(int band) const
    {
        return bandGains[band];
    }

    // The equaliser step on a magnitude spectrum (interleaved: bin k at spectrum[2k]) of an
    // FFT of fftSize: brings eq (else the base's own) in step with the band gains and
    // applies its curve and preamp (preamp -1: the base's preampGain), or the preamp alone
    // while the equaliser is off. channel does not change the result.
    void ApplyEq(float *spectrum, bool interleaved, int fftSize, float sampleRate, int channel,
                 SpectralEq *eq, float preamp);

    // The wrapper the phase-vocoder kit uses for its transforms.
    RealFft &fftWrapper()
    {
        return fft;
    }

protected:
    // The block of the current Process call.
    void SetIo(void *dest, const void *src, int srcBytes, int bytesPerSample);
    // Answers 1 and the sample at byteOffset; -1 and 0 when the whole sample does not lie
    // inside the block or the width is not 1, 2 or 4 bytes.
    int ReadSample(float *out, int byteOffset) const;
    // Converts and stores at destData + byteOffset; other widths store nothing. The caller
    // keeps the offset within the destination's capacity.
    void WriteSample(float value, int byteOffset);
    // The format the engine's Init took: 1, 2 or 4 bytes per sample and at least one
    // channel. Engines convert nothing otherwise.
    bool formatSupported() const;

    bool eqEnabled = false;
    int engineMode = 2;
    float bandGains[kNumBands];
    SpectralEq spectralEq;
    int numBands = kNumBands;
    RealFft fft;
    int highSplitHz = 5000;
    int lowSplitHz = 1500;
    float preampGain = 1.0f;
    int channels = 0;
    int bytesPerSample = 0;
    float pitchRatio = 0.0f;
    float stretchRatio = 0.0f;
    float sampleRate = 0.0f;
    float overlap = 0.0f;
    float scratch[2][kWorkFloats];
    float *workBuffers[3]; // each kWorkFloats floats, 16-byte aligned
    bool keepLeadIn = false;
    int latencyFrames = 0;
    bool initialised = false;
    PvocInitParams params;
    uint8_t *destData = nullptr;
    const uint8_t *srcData = nullptr;
    int srcBytes = 0;
    int ioBytesPerSample = 0;

private:
    alignas(16) float m_workArea[3][kWorkFloats];
};
