// Multi-resolution phase vocoder: the default time-stretch and pitch engine.
//
// The spectrum is split into 2, 3 or 4 bands (quality 0, 1, 2). Band 0 holds the lowest
// frequencies and the largest FFT (4096 at 44.1 kHz and above, 2048 from 22.05 kHz, else
// 1024); each higher band halves the size and the hops and runs twice as many sub-hops, so
// every band consumes the same input and produces the same output per step. The bands are
// summed sample by sample. Pitch is changed by stretching by time factor x pitch ratio and
// resampling each output block by the pitch ratio.
//
// Latency: N[0]/2 input frames (2048 at 44.1 kHz and above): the centre of band 0's newest
// frame, on which every band is aligned. After a full re-initialisation the output of the
// first steps is dropped (N[0] - Ha[0] output frames).
//
// All buffers are members (the object is about 0.7 MB). A full Init makes the FFT plans and
// window tables for the band sizes; Process allocates nothing unless a live update changes
// the rate. Everything runs on the audio thread that feeds the slow-down unit. Channels 1 or
// 2; samples of 1, 2 or 4 bytes.
#pragma once

#include <cstdint>
#include <memory>

#include "engines/PvocBase.h"
#include "dsp/RealFft.h"
#include "dsp/SpectralEq.h"

class PvocMulti : public PvocBase {
public:
    static constexpr int kMaxBands = 4;
    static constexpr int kMaxFft = 4096;
    static constexpr int kRingSize = 8192;
    static constexpr int kBlockOut = 4196;
    static constexpr float kCoherenceHz = 3000.0f;

    PvocMulti();
    ~PvocMulti() override;

    // Consumes whole band-0 hops of input (Ha[0] frames each) and hands the rest back as
    // leftover. A format Init refused consumes the block and writes nothing. When dest
    // cannot take a step's output it prints a message and answers what it has written; the
    // rest of the block is lost.
    int Process(void *dest, int destCapacity, const void *src, int srcBytes, int *leftoverBytes,
                void *leftoverBuffer) override;
    int HopBytes() override;
    int Reserved1() override
    {
        return 0;
    }
    // Hs / Ha / pitch ratio: the time factor after quantisation to the hop sizes, as the last
    // Init that ran set it. Over any run the frames written match the input consumed times
    // this ratio to within a frame (after the start-up drop): the resampling for the pitch
    // carries the fraction of a frame from step to step.
    float CurrentRatio() override;
    int Latency() override;
    void Init(const PvocInitParams &p) override;

    // Geometry of the last Init, for tests and diagnostics.
    int bands() const
    {
        return m_bandCount;
    }
    int bandFftSize(int b) const
    {
        return m_fftSize[b];
    }
    int bandAnalysisHop(int b) const
    {
        return m_analysisHop[b];
    }
    int bandSynthesisHop(int b) const
    {
        return m_synthesisHop[b];
    }
    // How many input samples band b reads behind band 0.
    int bandLag(int b) const;

private:
    void computeGeometry();
    void alignBands();
    void prepareTransforms();
    void gatherHop(int &inPos);
    void runBand(int b, int *outCount);
    void analyse(int b, int c, int lo, int hi, double *analysisGain);
    void keepStereoImage(int b, int lo, int hi);
    void synthesise(int b, int c, int lo, int hi, double analysisGain);
    void emit(int b, int c, int *outCount);
    bool writeBlock(int outFrames, int destCapacity, int *outPos);

    int m_bandCount = 2;
    int m_fftSize[kMaxBands] = {};
    int m_halfSize[kMaxBands] = {};
    int m_analysisHop[kMaxBands] = {};
    int m_synthesisHop[kMaxBands] = {};
    int m_phaseMethod = 0;
    float m_inputRing[2][kRingSize] = {};
    int m_ringWrite[2] = {};
    int m_bandRead[2][kMaxBands] = {};
    // Each band's frame is the N[b] ring samples before its read position. The overlap-add
    // buffer is a ring of N[b] floats from m_overlapStart, the next output sample.
    float m_overlapAdd[2][kMaxBands][kMaxFft] = {};
    int m_overlapStart[2][kMaxBands] = {};
    float m_magnitude[2][kMaxFft + 1] = {};
    float m_anaPhase[2][kMaxBands][kMaxFft / 2 + 1] = {};
    float m_prevPhase[2][kMaxBands][kMaxFft / 2 + 1] = {};
    float m_synthPhase[2][kMaxBands][kMaxFft / 2 + 1] = {};
    bool m_phaseSeeded[2][kMaxBands] = {};
    int m_peakList[kMaxFft / 2 + 1] = {};
    int m_regionList[kMaxFft / 2 + 1] = {};
    float m_peakFreq[kMaxFft + 1] = {};
    int m_skipCount[2][kMaxBands] = {};
    float m_blockOut[2][kBlockOut] = {};
    double m_outPerSynthFrame = 1.0; // resampled output frames per frame of m_blockOut
    double m_outCarry = 0.0;         // the fraction of an output frame owed
    // Output phases of both channels before the stereo step, which reads them crosswise.
    float m_savedPhase[2][kMaxFft / 2 + 1] = {};
    std::unique_ptr<SpectralEq> m_bandEq[kMaxBands];
    std::unique_ptr<RealFft> m_ownFft[kMaxBands]; // bands 1 .. 3; band 0 uses the base's
    RealFft *m_bandFft[kMaxBands] = {};
};
