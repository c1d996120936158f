// Peak-tracking phase vocoder with phase locking and a sum frame for stereo.
//
// One FFT size: 4096 at 44.1 kHz and above, 2048 from 22.05 kHz, else 1024; overlap 2, 3 or 4
// by quality 0, 1, 2 (Welch windows at overlap 2, Hann otherwise). The synthesis hop is
// N / overlap; the analysis hop N / (stretch x overlap), at most N. Pitch is changed by
// stretching by time factor x pitch ratio and resampling each synthesis hop by the pitch
// ratio. Stereo adds a third analysis frame, the sum of the channels: below 1500 Hz both
// channels take its phase advance, from 1500 to 5000 Hz the louder channel's, above that
// each keeps its own.
//
// Latency: N/2 + Ha (overlap/2 - 1) input frames, the centre of the newest frame mapped to
// where it leaves the overlap-add; N - Ha at factor 1. Nothing is dropped at the start.
//
// All buffers are members (about 200 KB). A full Init makes the FFT plan and the window table
// for its size, so Process allocates nothing. Everything runs on the audio thread that feeds
// the slow-down unit. Channels 1 or 2; samples of 1, 2 or 4 bytes.
#pragma once

#include "engines/PvocBase.h"

class PvocNew : public PvocBase {
public:
    static constexpr int kMaxFft = 4096;
    static constexpr int kMaxHalf = kMaxFft / 2;

    PvocNew() = default;

    // Consumes whole analysis hops and hands the rest back as leftover. When dest cannot take
    // a hop's output it prints a message and answers what it has written; the hop's input
    // and the rest of the block are consumed.
    int Process(void *dest, int destCapacity, const void *src, int srcBytes, int *leftoverBytes,
                void *leftoverBuffer) override;
    int HopBytes() override;
    int Reserved1() override
    {
        return 0;
    }
    // Hs / Ha / pitch ratio of the last Init that ran.
    float CurrentRatio() override;
    int Latency() override;
    void Init(const PvocInitParams &p) override;

    // Geometry of the last Init, for tests and diagnostics.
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

private:
    void computeGeometry();
    void prepareTransforms();
    double applyWindow(float *buf);
    void readHop(int &pos);
    void analyse(int k, double *analysisGain);
    void findPeaks(int k, int *count);
    void coupleStereo();
    void synthesise(int c, double analysisGain);
    int emitCount();
    void emit(int c, int outCount, int written);

    int m_phaseMethod = 0;
    int m_fftSize = 0;
    int m_halfSize = 0;
    int m_analysisHop = 1;
    int m_synthesisHop = 1;
    bool m_primed = false;
    double m_outCarry = 0.0; // the fraction of an output frame owed
    float m_inputBuffer[3][kMaxFft] = {};
    float m_outputAccumulator[2][kMaxFft] = {};
    // Bins above N/2 stay 0: the peak search reads two of them.
    float m_magnitude[3][kMaxFft + 1] = {};
    float m_anaPhase[3][kMaxHalf + 1] = {};
    float m_prevPhase[3][kMaxHalf + 1] = {};
    float m_synthPhase[3][kMaxHalf + 1] = {};
    float m_savedPhase[2][kMaxHalf + 1] = {};
    float m_peakFreq[kMaxFft + 1] = {};
    int m_peakList[kMaxHalf + 2] = {};
    int m_regionList[kMaxHalf + 2] = {};
    int m_prevPeaks[3][kMaxHalf + 2] = {};
    int m_matchedPeaks[3][kMaxHalf + 2] = {};
    int m_prevPeakCount[3] = {};
    float m_shiftScratch[kMaxHalf] = {};
};
