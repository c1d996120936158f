// Kit-driven engine.
// 1. Init: stretch = time factor (1.0 when it is not a positive number), transposition =
//    semitones x 100 cents. A full reset replaces the kit instance: overlap 4/6/8 by quality,
//    FFT size and window 4096/3500, 2048/1750 or 1024/875 by rate, blocks of window/16.
//    Every Init then sets stretch and transposition on the instance.
// 2. Process, block by block: read blockFrames frames; in stereo, a channel of digital
//    silence beside a sounding one is fed as the other channel x 0.01; feed, then fetch what
//    is ready in portions that fit the frame buffer and the destination; equaliser and
//    preamp on the fetched frames; write.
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
        m_leftEq.Reset();
        m_rightEq.Reset();
    }
    if (m_kitInstance) {
        m_kit->SvpSetStretch(m_kitInstance, m_stretchRatio);
        m_kit->SvpSetTransposition(m_kitInstance, m_transCents);
    }
}

bool PvocTransPre::loadEqualiser()
{
    if (!m_eqEnabled)
        return false;
    bool shaping = false;
    for (int i = 0; i < kNumBands; ++i) {
        m_leftEq.SetGain(i, m_bandGains[i]);
        m_rightEq.SetGain(i, m_bandGains[i]);
        shaping = shaping || m_bandGains[i] != 1.0f;
    }
    return shaping;
}

int PvocTransPre::Process(void *dest, int destCapacity, const void *src, int bytes,
                          int *leftoverBytes, void *leftoverBuffer)
{
    if (!beginProcess(dest, src, bytes, leftoverBytes, 2))
        return 0;

    const bool shaping = loadEqualiser();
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
            if (!emit(m_blockFrames, destCapacity, &written, shaping))
                return handBack(blockStart);
            continue;
        }
        const int ready = m_kit->SvpFeed(m_kitInstance, m_frameBuffer.data(), m_blockFrames);
        if (!drain(ready, destCapacity, &written, shaping))
            return handBack(pos);
    }
    return written * m_channels;
}

bool PvocTransPre::drain(int ready, int destCapacity, int *written, bool shaping)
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
        emit(got, destCapacity, written, shaping);
        ready -= got;
    }
    return true;
}

bool PvocTransPre::emit(int frames, int destCapacity, int *written, bool shaping)
{
    const int frameBytes = m_bytesPerSample * m_channels;
    if (frameBytes * frames + *written * m_channels > destCapacity) {
        std::printf("PvocTransPre::Process() dest buffer too small %d\n", destCapacity);
        return false;
    }
    const int rate = static_cast<int>(m_sampleRate);
    for (int start = 0; start < frames; start += kWorkFloats) {
        const int n = std::min(kWorkFloats, frames - start);
        float *left = m_scratch[0];
        float *right = m_scratch[1];
        const float *in = m_frameBuffer.data() + start * m_channels;
        for (int f = 0; f < n; ++f) {
            left[f] = in[f * m_channels];
            if (m_channels == 2)
                right[f] = in[f * 2 + 1];
        }
        if (shaping) {
            m_leftEq.Process(rate, left, n * 4);
            if (m_channels == 2)
                m_rightEq.Process(rate, right, n * 4);
        }
        for (int f = 0; f < n; ++f) {
            for (int c = 0; c < m_channels; ++c) {
                const float v = (c == 0 ? left[f] : right[f]) * m_preampGain;
                WriteSample(v, m_channels * *written + c * m_bytesPerSample);
            }
            *written += m_bytesPerSample;
        }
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
    m_latencyFrames = m_kitInstance ? m_kit->SvpLatency(m_kitInstance) : 0;
    return m_latencyFrames;
}
