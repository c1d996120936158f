/*
 * Implements the shared engine base. The constructor sets unit band gains and aims the work
 * buffers at aligned storage. InitFull and Update drive the deferred Init, which beginProcess runs
 * at the start of each Process while also binding the block. ReadSample, WriteSample, ReadFrames
 * and WriteFrames convert between the stored sample width and floats over the block SetIo bound,
 * so they belong after beginProcess in the same call. ApplyEq brings a SpectralEq in step with the
 * band gains before shaping a spectrum.
 */
#include "engines/PvocBase.h"

#include <algorithm>
#include <cstring>

#include "dsp/SampleFormat.h"
#include "dsp/VectorMath.h"

PvocBase::PvocBase() : m_spectralEq(4096), m_fft(true)
{
    for (int i = 0; i < kNumBands; ++i)
        m_bandGains[i] = 1.0f;
    // The pointers alias rows of m_workArea, whose alignas(16) gives the alignment the header
    // promises; the rows are zeroed just below.
    for (int i = 0; i < 3; ++i)
        m_workBuffers[i] = m_workArea[i];
    std::memset(m_scratch, 0, sizeof m_scratch);
    std::memset(m_workArea, 0, sizeof m_workArea);
}

PvocBase::~PvocBase() = default;

void PvocBase::InitFull(const PvocInitParams &p)
{
    m_params = p;
    // fullReset is set only for this Init call and cleared afterwards, so the stored copy that a
    // later pending Init reads runs without a full reset.
    m_params.fullReset = 1;
    Init(m_params);
    m_initialised = true;
    m_params.fullReset = 0;
}

void PvocBase::Update(const PvocInitParams &p)
{
    m_params = p;
    // Clearing the flag makes the next beginProcess with pendingInit run Init on this record;
    // nothing is initialised here.
    m_initialised = false;
}

void PvocBase::SetBandGain(int band, float gain)
{
    if (band >= 0 && band < kNumBands)
        m_bandGains[band] = gain;
}

void PvocBase::ApplyEq(float *spectrum, bool interleaved, int fftSize, float rate, int,
                       SpectralEq *eq, float preamp)
{
    SpectralEq &e = eq ? *eq : m_spectralEq;
    for (int i = 0; i < kNumBands; ++i) {
        // Band i maps to equaliser point i + 1; only gains that differ from the equaliser's cached
        // value are pushed to it.
        if (m_bandGains[i] != e.cachedBandGain(i + 1))
            e.setPointGain(i + 1, m_bandGains[i]);
    }
    e.setPreamp(preamp == -1.0f ? m_preampGain : preamp);
    if (m_eqEnabled)
        e.Apply(spectrum, interleaved, fftSize, rate);
    else
        e.ApplyPreampOnly(spectrum, interleaved, fftSize);
}

bool PvocBase::beginProcess(void *dest, const void *src, int bytes, int *leftoverBytes,
                            int maxChannels, bool pendingInit)
{
    if (pendingInit && !m_initialised) {
        Init(m_params);
        m_initialised = true;
    }
    // The width is the one Init stored; *leftoverBytes is cleared before the format check, so a
    // refused call still reports no leftover.
    SetIo(dest, src, bytes, m_bytesPerSample);
    *leftoverBytes = 0;
    return formatSupported() && m_channels <= maxChannels && bytes > 0;
}

void PvocBase::SetIo(void *dest, const void *src, int bytes, int width)
{
    m_destData = static_cast<uint8_t *>(dest);
    m_srcData = static_cast<const uint8_t *>(src);
    m_srcBytes = bytes;
    m_ioBytesPerSample = width;
}

int PvocBase::ReadSample(float *out, int byteOffset) const
{
    const int w = m_ioBytesPerSample;
    // The whole sample must lie in the block: with 10 bytes and width 4, offset 6 reads bytes 6 to
    // 9, while offset 7 is refused.
    if ((w != 1 && w != 2 && w != 4) || byteOffset < 0 || byteOffset > m_srcBytes - w) {
        *out = 0.0f;
        return -1;
    }
    const uint8_t *p = m_srcData + byteOffset;
    if (w == 1) {
        *out = U8ToFloat(*p);
    } else if (w == 2) {
        int16_t s;
        std::memcpy(&s, p, sizeof s);
        *out = S16ToFloat(s);
    } else {
        std::memcpy(out, p, sizeof(float));
    }
    return 1;
}

void PvocBase::WriteSample(float value, int byteOffset)
{
    uint8_t *p = m_destData + byteOffset;
    if (m_ioBytesPerSample == 1) {
        *p = FloatToU8(value);
    } else if (m_ioBytesPerSample == 2) {
        const int16_t s = FloatToS16(value);
        std::memcpy(p, &s, sizeof s);
    } else if (m_ioBytesPerSample == 4) {
        const float v = ClampFloatSample(value);
        std::memcpy(p, &v, sizeof v);
    }
}

void PvocBase::ReadFrames(int byteOffset, int frames, float *const *out) const
{
    const int channels = m_channels;
    const int w = m_ioBytesPerSample;
    const int frameBytes = channels * w;
    // Whole frames inside the block; anything past them goes through ReadSample's checks.
    int inside = 0;
    // Example: 100 bytes, offset 20, stereo 16-bit (4-byte frames) gives 80 / 4 = 20 frames
    // converted directly; later frames fall to ReadSample, which stores 0.
    if (byteOffset >= 0 && frameBytes > 0 && m_srcBytes > byteOffset)
        inside = std::min(frames, (m_srcBytes - byteOffset) / frameBytes);
    const uint8_t *p = m_srcData + byteOffset;
    if (w == 2) {
        for (int i = 0; i < inside; ++i, p += frameBytes) {
            for (int c = 0; c < channels; ++c) {
                int16_t s;
                std::memcpy(&s, p + 2 * c, sizeof s);
                out[c][i] = S16ToFloat(s);
            }
        }
    } else if (w == 4) {
        for (int i = 0; i < inside; ++i, p += frameBytes)
            for (int c = 0; c < channels; ++c)
                std::memcpy(&out[c][i], p + 4 * c, sizeof(float));
    } else if (w == 1) {
        for (int i = 0; i < inside; ++i, p += frameBytes)
            for (int c = 0; c < channels; ++c)
                out[c][i] = U8ToFloat(p[c]);
    } else {
        // An unknown width converts nothing directly, so every sample goes through ReadSample and
        // reads as 0.
        inside = 0;
    }
    for (int i = inside; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            ReadSample(&out[c][i], byteOffset + (i * channels + c) * w);
}

void PvocBase::WriteFrames(const float *const *in, int frames, int byteOffset)
{
    const int channels = m_channels;
    const int w = m_ioBytesPerSample;
    uint8_t *p = m_destData + byteOffset;
    if (w == 2) {
        InterleaveToS16(in, channels, frames, p);
    } else if (w == 4) {
        for (int i = 0; i < frames; ++i, p += 4 * channels) {
            for (int c = 0; c < channels; ++c) {
                const float v = ClampFloatSample(in[c][i]);
                std::memcpy(p + 4 * c, &v, sizeof v);
            }
        }
    } else if (w == 1) {
        for (int i = 0; i < frames; ++i, p += channels)
            for (int c = 0; c < channels; ++c)
                p[c] = FloatToU8(in[c][i]);
    }
}

bool PvocBase::formatSupported() const
{
    // There is no upper channel limit here; beginProcess adds one through maxChannels.
    return (m_bytesPerSample == 1 || m_bytesPerSample == 2 || m_bytesPerSample == 4) &&
           m_channels >= 1;
}
