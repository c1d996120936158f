// Base of the time-stretch and pitch engines driven by DVDSlowDown.
//
// An engine turns interleaved frames (unsigned 8-bit, signed 16-bit or float, 1 or 2
// channels) into interleaved frames of the same format, stretched by the time factor and
// shifted by the pitch. The base holds what every engine shares: sample access for the
// block at hand, the equaliser settings and the spectral equaliser step, the FFT wrapper,
// aligned work buffers and the engine's copy of the unit's parameter record.
//
// Init protocol: InitFull runs Init at once with fullReset set in the copy; Update only
// stores the record and clears `m_initialised`, and the engine's next Process runs
// Init(m_params) (fullReset clear) through beginProcess before it works.
//
// Threads: everything runs on the audio thread that feeds the unit, including the equaliser
// setters, which the unit calls between blocks.
#pragma once

#include <climits>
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
        m_eqEnabled = on;
    }
    void setPreampGain(float gain)
    {
        m_preampGain = gain;
    }
    void SetBandGain(int band, float gain);
    bool isEqEnabled() const
    {
        return m_eqEnabled;
    }
    float preampLevel() const
    {
        return m_preampGain;
    }
    float bandGain(int band) const
    {
        return m_bandGains[band];
    }

    // The equaliser step on a magnitude spectrum (interleaved: bin k at spectrum[2k]) of an
    // FFT of fftSize: brings eq (else the base's own) in step with the band gains and
    // applies its curve and preamp (preamp -1: the base's m_preampGain), or the preamp alone
    // while the equaliser is off. channel does not change the result.
    void ApplyEq(float *spectrum, bool interleaved, int fftSize, float sampleRate, int channel,
                 SpectralEq *eq, float preamp);

    // The wrapper the phase-vocoder kit uses for its transforms.
    RealFft &fftWrapper()
    {
        return m_fft;
    }

protected:
    // The start every engine's Process shares: runs a pending Init (unless the engine looks
    // for it itself, pendingInit false), takes the block for ReadSample and WriteSample, and
    // sets *leftoverBytes to 0. Answers false when there is nothing to do: an empty block, or
    // a format Init refused (see formatSupported; more than maxChannels channels counts as
    // refused). The caller then answers 0.
    bool beginProcess(void *dest, const void *src, int srcBytes, int *leftoverBytes,
                      int maxChannels = INT_MAX, bool pendingInit = true);
    // The block of the current Process call.
    void SetIo(void *dest, const void *src, int srcBytes, int bytesPerSample);
    // Answers 1 and the sample at byteOffset; -1 and 0 when the whole sample does not lie
    // inside the block or the width is not 1, 2 or 4 bytes.
    int ReadSample(float *out, int byteOffset) const;
    // Converts and stores at destData + byteOffset; other widths store nothing. The caller
    // keeps the offset within the destination's capacity.
    void WriteSample(float value, int byteOffset);
    // Block forms of the two for the engine's own format (m_channels, m_bytesPerSample):
    // ReadFrames reads `frames` interleaved frames from byteOffset into out[0 .. channels-1],
    // with the same conversions and 0 for samples outside the block; WriteFrames stores
    // `frames` frames from in[c] interleaved at byteOffset, within the caller's capacity.
    void ReadFrames(int byteOffset, int frames, float *const *out) const;
    void WriteFrames(const float *const *in, int frames, int byteOffset);
    // The format the engine's Init took: 1, 2 or 4 bytes per sample and at least one
    // channel. Engines convert nothing otherwise.
    bool formatSupported() const;

    bool m_eqEnabled = false;
    int m_engineMode = 2;
    float m_bandGains[kNumBands];
    SpectralEq m_spectralEq;
    int m_numBands = kNumBands;
    RealFft m_fft;
    int m_highSplitHz = 5000;
    int m_lowSplitHz = 1500;
    float m_preampGain = 1.0f;
    int m_channels = 0;
    int m_bytesPerSample = 0;
    float m_pitchRatio = 0.0f;
    float m_stretchRatio = 0.0f;
    float m_sampleRate = 0.0f;
    float m_overlap = 0.0f;
    float m_scratch[2][kWorkFloats];
    float *m_workBuffers[3]; // each kWorkFloats floats, 16-byte aligned
    bool m_keepLeadIn = false;
    int m_latencyFrames = 0;
    bool m_initialised = false;
    PvocInitParams m_params;
    uint8_t *m_destData = nullptr;
    const uint8_t *m_srcData = nullptr;
    int m_srcBytes = 0;
    int m_ioBytesPerSample = 0;

private:
    alignas(16) float m_workArea[3][kWorkFloats];
};
