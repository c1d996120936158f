// A spectral step run on a stream of interleaved frames: a short-time FFT with weighted
// overlap-add, for the engine whose stretcher gives no hook into its own spectra.
//
// Frames of `frameSize` samples per channel, hop frameSize / 4, periodic Hann windows on
// analysis and synthesis; the step sees each frame's spectrum in the CCS layout (N + 2
// floats, re(k) at 2k, im(k) at 2k + 1) and may scale it. A step that leaves the spectrum
// alone gives the input back (up to float rounding).
//
// Delay: one frame out for each frame in, frameSize frames behind (a hop of history to fill
// and a frame to finish). The frames of that delay that stand for no input (the start-up
// after reset) are not handed out, so output frame i is input frame i; held() counts the
// input frames taken and not yet given back (frameSize once the start-up is over).
//
// Sizes up to kMaxSize, channels up to kMaxChannels. The constructor allocates for those;
// reset plans the transform (and may allocate); process allocates nothing. One owner, one
// thread (the audio thread of the engine that owns it).
#pragma once

#include <vector>

#include "dsp/RealFft.h"

class ShortTimeEq {
public:
    static constexpr int kMaxSize = 4096;
    static constexpr int kMaxChannels = 2;

    // Called once per channel and frame with the frame's spectrum (CCS layout, size + 2
    // floats) for a transform of `size`.
    using SpectrumStep = void (*)(void *context, float *spectrum, int size, int channel);

    ShortTimeEq();

    // Starts afresh with frames of `frameSize` (a power of two, 8 .. kMaxSize) and
    // `channels` channels (1 .. kMaxChannels): history cleared, nothing held.
    void reset(int frameSize, int channels);

    // Runs `count` interleaved frames in place through the step and answers how many frames
    // it wrote back to the start of `frames` (count less what it now holds back, never more
    // than count).
    int process(float *frames, int count, SpectrumStep step, void *context);

    int frameSize() const
    {
        return m_size;
    }
    // Frames of delay between input and output.
    int delay() const
    {
        return m_size;
    }
    // Input frames taken since reset and not yet given back.
    int held() const
    {
        return static_cast<int>(m_taken - m_given);
    }

private:
    void runFrame(SpectrumStep step, void *context);

    RealFft m_fft;
    std::vector<float> m_window;
    std::vector<float> m_in[kMaxChannels];    // the last frameSize input samples
    std::vector<float> m_sum[kMaxChannels];   // overlap-add accumulator, frameSize samples
    std::vector<float> m_ready[kMaxChannels]; // the finished hop being handed out
    float m_scale = 0.0f;
    int m_size = 0;
    int m_hop = 0;
    int m_channels = 1;
    int m_fill = 0;   // position in m_in where the next sample goes
    int m_toSkip = 0; // start-up frames still to drop from the output
    long long m_taken = 0;
    long long m_given = 0;
};
