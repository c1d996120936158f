#include "engines/PvocBase.h"

#include <cstring>

#include "dsp/SampleFormat.h"

PvocBase::PvocBase() : m_spectralEq(4096), m_fft(true)
{
    for (int i = 0; i < kNumBands; ++i)
        m_bandGains[i] = 1.0f;
    for (int i = 0; i < 3; ++i)
        m_workBuffers[i] = m_workArea[i];
    std::memset(m_scratch, 0, sizeof m_scratch);
    std::memset(m_workArea, 0, sizeof m_workArea);
}

PvocBase::~PvocBase() = default;

void PvocBase::InitFull(const PvocInitParams &p)
{
    m_params = p;
    m_params.fullReset = 1;
    Init(m_params);
    m_initialised = true;
    m_params.fullReset = 0;
}

void PvocBase::Update(const PvocInitParams &p)
{
    m_params = p;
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

bool PvocBase::formatSupported() const
{
    return (m_bytesPerSample == 1 || m_bytesPerSample == 2 || m_bytesPerSample == 4) &&
           m_channels >= 1;
}
