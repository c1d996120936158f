#include "engines/PvocBase.h"

#include <cstring>

#include "dsp/SampleFormat.h"

PvocBase::PvocBase() : spectralEq(4096), fft(true)
{
    for (int i = 0; i < kNumBands; ++i)
        bandGains[i] = 1.0f;
    for (int i = 0; i < 3; ++i)
        workBuffers[i] = m_workArea[i];
    std::memset(scratch, 0, sizeof scratch);
    std::memset(m_workArea, 0, sizeof m_workArea);
}

PvocBase::~PvocBase() = default;

void PvocBase::InitFull(const PvocInitParams &p)
{
    params = p;
    params.fullReset = 1;
    Init(params);
    initialised = true;
    params.fullReset = 0;
}

void PvocBase::Update(const PvocInitParams &p)
{
    params = p;
    initialised = false;
}

void PvocBase::SetBandGain(int band, float gain)
{
    if (band >= 0 && band < kNumBands)
        bandGains[band] = gain;
}

void PvocBase::ApplyEq(float *spectrum, bool interleaved, int fftSize, float rate, int,
                       SpectralEq *eq, float preamp)
{
    SpectralEq &e = eq ? *eq : spectralEq;
    for (int i = 0; i < kNumBands; ++i) {
        if (bandGains[i] != e.cachedBandGain(i + 1))
            e.setPointGain(i + 1, bandGains[i]);
    }
    e.setPreamp(preamp == -1.0f ? preampGain : preamp);
    if (eqEnabled)
        e.Apply(spectrum, interleaved, fftSize, rate);
    else
        e.ApplyPreampOnly(spectrum, interleaved, fftSize);
}

void PvocBase::SetIo(void *dest, const void *src, int bytes, int width)
{
    destData = static_cast<uint8_t *>(dest);
    srcData = static_cast<const uint8_t *>(src);
    srcBytes = bytes;
    ioBytesPerSample = width;
}

int PvocBase::ReadSample(float *out, int byteOffset) const
{
    const int w = ioBytesPerSample;
    if ((w != 1 && w != 2 && w != 4) || byteOffset < 0 || byteOffset > srcBytes - w) {
        *out = 0.0f;
        return -1;
    }
    const uint8_t *p = srcData + byteOffset;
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
    uint8_t *p = destData + byteOffset;
    if (ioBytesPerSample == 1) {
        *p = FloatToU8(value);
    } else if (ioBytesPerSample == 2) {
        const int16_t s = FloatToS16(value);
        std::memcpy(p, &s, sizeof s);
    } else if (ioBytesPerSample == 4) {
        const float v = ClampFloatSample(value);
        std::memcpy(p, &v, sizeof v);
    }
}

bool PvocBase::formatSupported() const
{
    return (bytesPerSample == 1 || bytesPerSample == 2 || bytesPerSample == 4) && channels >= 1;
}
