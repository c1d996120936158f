// Short-time spectral step with weighted overlap-add.
// 1. Each input sample goes into a frame-long history at the fill position, and the output
//    sample at the same place in the finished hop comes out: one in, one out, a frame apart
//    (the history starts with frameSize - hop zeros, and a hop is finished a hop after it
//    was filled). The first frameSize outputs of a reset stand for no input and are dropped.
// 2. When the history is full: per channel, window (periodic Hann), forward transform, the
//    step, inverse transform, window again and add into the accumulator scaled by
//    1 / (1.5 N) (the squared Hann windows sum to 1.5 at a quarter-frame hop, and the
//    inverse leaves N times the signal). The accumulator's first hop is finished: it becomes
//    the hop handed out next; accumulator and history move on by a hop.
#include "dsp/ShortTimeEq.h"

#include <algorithm>
#include <cstring>

#include "dsp/Windows.h"

ShortTimeEq::ShortTimeEq() : m_fft(true), m_window(kMaxSize, 0.0f)
{
    for (int c = 0; c < kMaxChannels; ++c) {
        m_in[c].assign(kMaxSize, 0.0f);
        m_sum[c].assign(kMaxSize, 0.0f);
        m_ready[c].assign(kMaxSize / 4, 0.0f);
    }
}

void ShortTimeEq::reset(int frameSize, int channels)
{
    m_size = std::clamp(frameSize, 8, kMaxSize);
    m_hop = m_size / 4;
    m_channels = std::clamp(channels, 1, kMaxChannels);
    HannWindow(m_window.data(), m_size);
    m_scale = 1.0f / (1.5f * static_cast<float>(m_size));
    for (int c = 0; c < kMaxChannels; ++c) {
        std::fill(m_in[c].begin(), m_in[c].end(), 0.0f);
        std::fill(m_sum[c].begin(), m_sum[c].end(), 0.0f);
        std::fill(m_ready[c].begin(), m_ready[c].end(), 0.0f);
    }
    m_fill = m_size - m_hop;
    m_toSkip = m_size;
    m_taken = 0;
    m_given = 0;
    m_fft.prepare(m_size);
}

int ShortTimeEq::process(float *frames, int count, SpectrumStep step, void *context)
{
    if (m_size == 0)
        return 0;
    const int lag = m_size - m_hop;
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const bool give = m_toSkip == 0;
        for (int c = 0; c < m_channels; ++c) {
            // Read the input before the output may take its place (written <= i).
            m_in[c][m_fill] = frames[i * m_channels + c];
            if (give)
                frames[written * m_channels + c] = m_ready[c][m_fill - lag];
        }
        if (give)
            ++written;
        else
            --m_toSkip;
        if (++m_fill == m_size) {
            runFrame(step, context);
            m_fill = lag;
        }
    }
    m_taken += count;
    m_given += written;
    return written;
}

void ShortTimeEq::runFrame(SpectrumStep step, void *context)
{
    const size_t keep = static_cast<size_t>(m_size - m_hop);
    for (int c = 0; c < m_channels; ++c) {
        float *time = m_fft.timeData();
        const float *in = m_in[c].data();
        for (int j = 0; j < m_size; ++j)
            time[j] = in[j] * m_window[j];
        m_fft.ExecuteForward();
        if (step)
            step(context, m_fft.spectrumData(), m_size, c);
        m_fft.ExecuteInverse();
        float *sum = m_sum[c].data();
        for (int j = 0; j < m_size; ++j)
            sum[j] += time[j] * m_window[j] * m_scale;
        std::memcpy(m_ready[c].data(), sum, sizeof(float) * static_cast<size_t>(m_hop));
        std::memmove(sum, sum + m_hop, sizeof(float) * keep);
        std::fill(sum + keep, sum + m_size, 0.0f);
        std::memmove(m_in[c].data(), in + m_hop, sizeof(float) * keep);
    }
}
