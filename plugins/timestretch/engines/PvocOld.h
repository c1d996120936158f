// Classic oscillator-phase vocoder: analysis and synthesis windows of 2N - 1 samples shaped by
// sinc factors, circular input and output buffers addressed by running input and output
// times, and output phases accumulated from the bin frequencies.
//
// FFT size N: 2048 at 44.1 kHz and above, 1024 from 22.05 kHz, else 512; overlap 4, 6 or 8
// by quality 0, 1, 2. The analysis hop is D = 2N / (stretch x overlap) (1 .. N), the
// synthesis hop I = stretch x D (1 .. N). The right channel is resynthesised with the left
// channel's output phases. A stretch between 0.9 and 1.1 (not 1) starts from random phases;
// any stretch but 1 adds 10 % to the magnitudes. Pitch is changed by stretching by time
// factor x pitch ratio and resampling each synthesis hop by the pitch ratio.
//
// Latency: N (1 + D / I) input frames: output time 0 leaves once the window centred on it
// (N - 1 either side) is complete. The start-up output is not emitted.
//
// Unlike the other engines, a live update is taken at the end of the next complete hop.
// All buffers are members (about 340 KB); a full Init makes the FFT plan, so Process
// allocates nothing. Everything runs on the audio thread that feeds the slow-down unit.
// Channels 1 or 2; samples of 1, 2 or 4 bytes.
#pragma once

#include <cstdint>

#include "engines/PvocBase.h"

class PvocOld : public PvocBase {
public:
    static constexpr int kMaxFft = 2048;
    static constexpr int kMaxHalf = kMaxFft / 2;
    static constexpr int kMaxWindow = 2 * kMaxFft;
    static constexpr int kMaxRing = 4 * kMaxWindow;

    PvocOld() = default;

    // Consumes whole hops and hands the rest back as leftover. A hop whose output does not
    // fit in dest is consumed without writing and ends the call.
    int Process(void *dest, int destCapacity, const void *src, int srcBytes, int *leftoverBytes,
                void *leftoverBuffer) override;
    int HopBytes() override;
    int Reserved1() override
    {
        return 0;
    }
    // I / D / pitch ratio of the last Init that ran.
    float CurrentRatio() override;
    int Latency() override;
    void Init(const PvocInitParams &p) override;

    // Geometry and phase state of the last Init, for tests and diagnostics.
    int fftSize() const
    {
        return m_fftSize;
    }
    int analysisHop() const
    {
        return m_analysisHop;
    }
    int synthesisHop() const
    {
        return m_synthesisHop;
    }
    float lastPhaseIn(int c, int bin) const
    {
        return m_lastPhaseIn[c][bin];
    }
    float lastPhaseOut(int c, int bin) const
    {
        return m_lastPhaseOut[c][bin];
    }

private:
    void computeGeometry();
    void buildWindows();
    void resetBuffers();
    void resetPhases();
    int nextRandom();
    void readHop(int &pos);
    void fold(int c);
    void analyseAndResynthesise(int c);
    void overlapAdd(int c);
    int emitCount();
    void emit(int c, int outCount, bool write, int written);
    void advanceTimes();

    int m_fftSize = 0;
    int m_halfSize = 0;
    int m_windowLength = 0;
    int m_halfWindow = 0;
    int m_ringLength = 0;
    int m_analysisHop = 1;
    int m_synthesisHop = 1;
    float m_binSpacing = 0.0f;
    float m_freqFactor = 0.0f;
    float m_phaseFactor = 0.0f;
    float m_analysisWindow[kMaxWindow] = {};  // centre at index kMaxFft
    float m_synthesisWindow[kMaxWindow] = {}; // centre at index kMaxFft
    float m_inputRing[2][kMaxRing] = {};
    float m_outputRing[2][kMaxRing] = {};
    int m_ringWrite = 0;
    int m_ringRead = 0;
    float m_lastPhaseIn[2][kMaxHalf + 1] = {};
    float m_lastPhaseOut[2][kMaxHalf + 1] = {};
    float m_magnitude[kMaxHalf + 1] = {};
    float m_frequency[kMaxHalf + 1] = {};
    int m_inputTime = 0;
    int m_outputTime = 0;
    int m_framesToRead = 0;
    int m_samplesToEmit = 0;
    double m_outCarry = 0.0; // the fraction of an output frame owed
    float m_hopOutput[kMaxFft] = {};
    bool m_buffersReset = false; // the last Init reset the rings and times
    uint32_t m_randomState = 1;
};
