// Kit-driven engine.
// 1. Init: stretch = time factor (1.0 when it is not a positive number), transposition =
//    semitones x 100 cents. A full reset replaces the kit instance: overlap 4/6/8 by quality,
//    FFT size and window 4096/3500, 2048/1750 or 1024/875 by rate, blocks of window/16.
//    Every Init then sets stretch and transposition on the instance.
// 2. Process, block by block: read blockFrames frames; in stereo, a channel of digital
//    silence beside a sounding one is fed as the other channel x 0.01; feed, then fetch what
//    is ready in portions that fit the frame buffer and the destination; the equaliser step
//    on the fetched frames (a short-time FFT of half the kit's size, its delay counted in
//    Latency); write.
// 3. Flush: end the kit's input once, fetch and drop the tail in portions.
#include "engines/PvocTransPre.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engines/RubberBandKit.h"

PvocTransPre::PvocTransPre() : PvocTransPre(std::make_unique<RubberBandKit>()) {}

PvocTransPre::PvocTransPre(std::unique_ptr<SvpKit> kit)
    : m_kit(std::move(kit)), m_frameBuffer(kBufferFloats, 0.0f)
{
    m_channels = 2;
    m_stretchRatio = 2.0f;
    m_sampleRate = 44100.0f;
    m_overlap = 4.0f;
    createInstance(4096, 2.0, 100.0);
    m_eq.reset(2048, m_channels);
}

PvocTransPre::~PvocTransPre()
{
    m_kit->SvpDestroy(m_kitInstance);
}

void PvocTransPre::createInstance(int fftSize, double a, double b)
{
    m_kitInstance =
        m_kit->SvpCreate(m_channels, m_windowLength, fftSize, static_cast<int>(m_sampleRate), a, b,
                         m_overlap, m_presetWord, m_blockFrames, m_stereoHint, m_leadIn, this);
}

void PvocTransPre::Init(const PvocInitParams &p)
{
    m_keepLeadIn = p.keepLeadIn != 0;
    m_leadIn = p.keepLeadIn;
    m_bytesPerSample = p.bitsPerSample / 8;
    m_stretchRatio = p.timeFactor;
    if (!(m_stretchRatio > 0.0f) || !std::isfinite(m_stretchRatio))
        m_stretchRatio = 1.0f;
    m_transCents = static_cast<double>(p.pitchSemitones * 100.0f);
    m_channels = p.channels;
    m_sampleRate = static_cast<float>(p.sampleRate);

    if (p.fullReset) {
        m_kit->SvpDestroy(m_kitInstance);
        m_kitInstance = nullptr;
        m_overlap = p.quality == 1 ? 6.0f : (p.quality == 2 ? 8.0f : 4.0f);
        int fftSize = 1024;
        m_windowLength = 875;
        if (m_sampleRate >= 44100.0f) {
            fftSize = 4096;
            m_windowLength = 3500;
        } else if (m_sampleRate >= 22050.0f) {
            fftSize = 2048;
            m_windowLength = 1750;
        }
        m_blockFrames = m_windowLength / 16;
        createInstance(fftSize, 2.0, 200.0);
        m_flushed = false;
        // Half the kit's size follows the curve within a few tenths of a dB down to 100 Hz
        // at half the delay.
        m_eq.reset(fftSize / 2, m_channels);
    }
    if (m_kitInstance) {
        m_kit->SvpSetStretch(m_kitInstance, m_stretchRatio);
        m_kit->SvpSetTransposition(m_kitInstance, m_transCents);
    }
}

void PvocTransPre::equaliseSpectrum(void *self, float *spectrum, int size, int channel)
{
    auto *e = static_cast<PvocTransPre *>(self);
    // A gain on the real and the imaginary part is a gain on the magnitude.
    e->ApplyEq(spectrum, true, size, e->m_sampleRate, channel, nullptr, -1.0f);
    e->ApplyEq(spectrum + 1, true, size, e->m_sampleRate, channel, nullptr, -1.0f);
}

int PvocTransPre::Process(void *dest, int destCapacity, const void *src, int bytes,
                          int *leftoverBytes, void *leftoverBuffer)
{
    if (!beginProcess(dest, src, bytes, leftoverBytes, 2))
        return 0;

    const int blockBytes = m_bytesPerSample * m_channels * m_blockFrames;
    int pos = 0;
    int written = 0; // bytes per channel
    auto handBack = [&](int from) {
        *leftoverBytes = bytes - from;
        std::memmove(leftoverBuffer, static_cast<const uint8_t *>(src) + from,
                     static_cast<size_t>(*leftoverBytes));
        return written * m_channels;
    };
    while (pos < bytes) {
        if (blockBytes > bytes - pos)
            return handBack(pos);
        const int blockStart = pos;
        bool silent[2] = {true, true};
        for (int f = 0; f < m_blockFrames; ++f) {
            for (int c = 0; c < m_channels; ++c) {
                float v;
                ReadSample(&v, pos);
                pos += m_bytesPerSample;
                m_frameBuffer[f * m_channels + c] = v;
                silent[c] = silent[c] && v == 0.0f;
            }
        }
        // A channel that is digital silence beside a sounding one gets a quiet copy of it.
        if (m_channels == 2 && silent[0] != silent[1]) {
            const int quiet = silent[0] ? 0 : 1;
            for (int f = 0; f < m_blockFrames; ++f)
                m_frameBuffer[2 * f + quiet] = m_frameBuffer[2 * f + (1 - quiet)] * 0.01f;
        }
        if (!m_kitInstance) {
            if (!emit(m_blockFrames, destCapacity, &written))
                return handBack(blockStart);
            continue;
        }
        const int ready = m_kit->SvpFeed(m_kitInstance, m_frameBuffer.data(), m_blockFrames);
        if (!drain(ready, destCapacity, &written))
            return handBack(pos);
    }
    return written * m_channels;
}

bool PvocTransPre::drain(int ready, int destCapacity, int *written)
{
    const int frameBytes = m_bytesPerSample * m_channels;
    const int portion = m_bufferCapacity / m_channels;
    while (ready > 0) {
        const int room = (destCapacity - *written * m_channels) / frameBytes;
        if (room <= 0) {
            // What did not fit stays in the kit for the next call.
            std::printf("PvocTransPre::Process() dest buffer too small %d\n", destCapacity);
            return false;
        }
        const int got =
            m_kit->SvpFetch(m_kitInstance, m_frameBuffer.data(), std::min({ready, portion, room}));
        if (got <= 0)
            return true;
        emit(got, destCapacity, written);
        ready -= got;
    }
    return true;
}

bool PvocTransPre::emit(int frames, int destCapacity, int *written)
{
    const int frameBytes = m_bytesPerSample * m_channels;
    if (frameBytes * frames + *written * m_channels > destCapacity) {
        std::printf("PvocTransPre::Process() dest buffer too small %d\n", destCapacity);
        return false;
    }
    float gain = m_preampGain;
    if (m_kitInstance) {
        // The preamp is part of the spectral step; the equaliser gives back no more than it
        // takes, so what fits still fits.
        frames = m_eq.process(m_frameBuffer.data(), frames, &PvocTransPre::equaliseSpectrum, this);
        gain = 1.0f;
    }
    const float *in = m_frameBuffer.data();
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < m_channels; ++c)
            WriteSample(in[f * m_channels + c] * gain,
                        m_channels * *written + c * m_bytesPerSample);
        *written += m_bytesPerSample;
    }
    return true;
}

void PvocTransPre::Flush()
{
    if (m_flushed || !m_kitInstance)
        return;
    m_flushed = true;
    int ready = m_kit->SvpFlush(m_kitInstance);
    const int portion = m_bufferCapacity / m_channels;
    while (ready > 0) {
        const int got =
            m_kit->SvpFetch(m_kitInstance, m_frameBuffer.data(), std::min(ready, portion));
        if (got <= 0)
            return;
        ready -= got;
    }
}

int PvocTransPre::HopBytes()
{
    return m_windowLength * m_bytesPerSample * m_channels;
}

float PvocTransPre::CurrentRatio()
{
    return m_kitInstance ? m_stretchRatio : 1.0f;
}

int PvocTransPre::Latency()
{
    m_latencyFrames = 0;
    if (m_kitInstance)
        m_latencyFrames = m_kit->SvpLatency(m_kitInstance) +
                          static_cast<int>(std::lround(m_eq.held() / m_stretchRatio));
    return m_latencyFrames;
}
