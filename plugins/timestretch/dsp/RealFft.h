// Real FFT of size 2^n over FFTW (single precision), transforming a caller's buffer in place.
//
// Spectrum layouts for N real samples:
//   CCS (ccsLayout set):   N + 2 floats, element 2k = re(k), 2k + 1 = im(k), k = 0 .. N/2;
//                          im(0) and im(N/2) are 0 after a forward transform.
//   packed (flag clear):   N floats, element 0 = re(0), element 1 = re(N/2), then
//                          (re(k), im(k)) in elements 2k, 2k + 1 for k = 1 .. N/2 - 1.
// The forward transform is the unscaled DFT; the inverse is scaled by 1/N, so a forward
// and an inverse transform give the input back.
//
// One wrapper belongs to one engine and is used from that engine's audio thread only.
// It keeps one plan pair and makes a new one only when the size changes; that re-plan is
// the only allocation on the audio path. Planning goes through FFTW's thread-safe planner.
#pragma once

struct fftwf_plan_s;

class RealFft {
public:
    explicit RealFft(bool ccsLayout);
    ~RealFft();
    RealFft(const RealFft &) = delete;
    RealFft &operator=(const RealFft &) = delete;

    // buf holds N + 2 floats in the CCS layout, N floats in the packed layout.
    // N must be a power of two, at least 2. Throws std::invalid_argument for another N and
    // std::runtime_error when FFTW cannot make a plan.
    void FftForward(float *buf, int n);
    void FftInverse(float *buf, int n);

    // The same transforms on the wrapper's own arrays, for callers that fill and read them
    // and so skip the copies: prepare(n) plans for n as the transforms do; timeData() then
    // holds N samples and spectrumData() N + 2 floats in the CCS layout, whatever the flag.
    // ExecuteForward turns timeData into spectrumData with im(0) = im(N/2) = 0;
    // ExecuteInverse reads spectrumData, which it overwrites, taking im(0) = im(N/2) = 0, and
    // leaves N times the inverse in timeData (the caller applies the 1/N).
    void prepare(int n)
    {
        if (n != size)
            plan(n);
    }
    float *timeData()
    {
        return m_work;
    }
    float *spectrumData()
    {
        return m_spec;
    }
    void ExecuteForward();
    void ExecuteInverse();

    bool isCcsLayout() const
    {
        return ccsLayout;
    }
    // The phase-vocoder kit clears the flag: it works on the packed layout.
    void setCcsLayout(bool on)
    {
        ccsLayout = on;
    }
    int planOrder() const
    {
        return order;
    }
    int planSize() const
    {
        return size;
    }
    // Plans made over the wrapper's life (one per size change).
    int plansMade() const
    {
        return m_plansMade;
    }

    // The processor-specific set-up, run by the slow-down unit when it is made. The first
    // call checks the processor, makes FFTW's planner thread-safe and prepares plans for
    // the sizes the engines use (128 .. 4096); it answers false when the processor lacks
    // the vector unit the engines need or a plan cannot be made. Later calls answer the
    // first call's result at once. Safe to call from any thread.
    static bool Setup();

private:
    void plan(int n);

    fftwf_plan_s *m_forward = nullptr;
    fftwf_plan_s *m_inverse = nullptr;
    float *m_work = nullptr; // N samples, SIMD-aligned
    float *m_spec = nullptr; // N + 2 floats: the spectrum, SIMD-aligned
    bool ccsLayout;
    int order = 0;
    int size = 0;
    int m_plansMade = 0;
};
