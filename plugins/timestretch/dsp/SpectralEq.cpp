// Spectral equaliser.
// 1. Apply rebuilds the curve when it is marked invalid or the size or rate changed: the
//    point gains (dB) are interpolated over log frequency onto N/2 entries from 10 Hz to
//    rate/2, then turned into linear gains.
// 2. Bins 1 .. N/2 - 1 are scaled by curve times preamp. Entry j stands for
//    10 + j (rate/2 - 10) / (N/2 - 1) Hz, close to but not exactly bin j's centre.
#include "dsp/SpectralEq.h"

#include <cmath>

const float eqPointHz[9] = {10.0f,   60.0f,   150.0f,   400.0f,  1000.0f,
                            2400.0f, 6000.0f, 15000.0f, 22050.0f};

void BuildGainCurve(const float *freqs, const float *values, int n, float *out, int nOut,
                    float lowHz, float highHz, float *logFreq)
{
    for (int i = 0; i < n; ++i)
        logFreq[i] = std::log10(freqs[i]);
    const float step = (highHz - lowHz) / static_cast<float>(nOut - 1);
    for (int j = 0; j < nOut; ++j) {
        const float f = static_cast<float>(j) * step + lowHz;
        const float lf = std::log10(f);
        if (lf < logFreq[0]) {
            out[j] = values[0];
            continue;
        }
        if (lf > logFreq[n - 1]) {
            out[j] = values[n - 1];
            continue;
        }
        int lo = 0;
        int hi = n - 1;
        while (hi > lo + 1) {
            const int mid = (lo + hi) / 2;
            if (logFreq[mid] > lf)
                hi = mid;
            else
                lo = mid;
        }
        const float d = logFreq[hi] - logFreq[lo];
        if (d == 0.0f)
            out[j] = (values[lo] + values[hi]) * 0.5f;
        else
            out[j] = values[lo] + (values[hi] - values[lo]) * (lf - logFreq[lo]) / d;
    }
}

SpectralEq::SpectralEq(int n)
    : gainCurve(static_cast<size_t>(n / 2), 1.0f), curveSize(n), allocSize(n)
{
    for (int i = 0; i < 9; ++i) {
        m_pointGainDb[i] = 0.0f;
        m_cachedBandGain[i] = 1.0f;
        logFreq[i] = 0.0f;
    }
    RebuildCurve(22050.0f);
}

void SpectralEq::RebuildCurve(float topHz)
{
    const int entries = curveSize / 2;
    BuildGainCurve(eqPointHz, m_pointGainDb, 9, gainCurve.data(), entries, 10.0f, topHz, logFreq);
    for (int j = 0; j < entries; ++j)
        gainCurve[j] = std::exp(gainCurve[j] * 0.115129255f);
}

void SpectralEq::setPointGain(int point, float gain)
{
    curveValid = false;
    m_pointGainDb[point] = gain <= 1e-20f ? -400.0f : 20.0f * std::log10(gain);
    m_cachedBandGain[point] = gain;
}

void SpectralEq::Apply(float *buf, bool interleaved, int n, float rate)
{
    if (!curveValid || n != curveSize || rate != curveRate) {
        curveRate = rate;
        curveSize = n;
        curveValid = true;
        RebuildCurve(rate * 0.5f);
    }
    const int stride = interleaved ? 2 : 1;
    for (int k = 1; k < n / 2; ++k)
        buf[k * stride] *= gainCurve[k] * preamp;
}

void SpectralEq::ApplyPreampOnly(float *buf, bool interleaved, int n)
{
    if (preamp == 1.0f)
        return;
    const int stride = interleaved ? 2 : 1;
    for (int k = 1; k < n / 2; ++k)
        buf[k * stride] *= preamp;
}
