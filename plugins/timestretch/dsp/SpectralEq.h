// Seven-band equaliser in the frequency domain: a gain per FFT bin built from the seven band
// gains and a preamp, multiplied into a magnitude spectrum once per frame.
//
// Points (Hz): 10, 60, 150, 400, 1000, 2400, 6000, 15000, 22050; points 1 .. 7 carry the
// bands, points 0 and 8 stay at 0 dB. The curve is linear in dB over log frequency between
// points and is rebuilt lazily on the next Apply after a gain, size or rate change.
// Owned by one engine and used on its audio thread.
#pragma once

#include <vector>

// The fixed frequencies of the nine equaliser points.
extern const float eqPointHz[9];

// Interpolates values (dB) given at n ascending frequencies onto nOut entries spread
// evenly from lowHz to highHz, linearly over log10 frequency, constant beyond the outer
// points. logFreq is scratch of n floats.
void BuildGainCurve(const float *freqs, const float *values, int n, float *out, int nOut,
                    float lowHz, float highHz, float *logFreq);

class SpectralEq {
public:
    // n: the largest FFT size Apply will be given.
    explicit SpectralEq(int n);

    // Multiplies bins 1 .. N/2 - 1 by the curve times the preamp; bins 0 and N/2 are left
    // alone. interleaved: bin k at buf[2k] (only that value is scaled); else buf[k].
    // Requires n <= the constructor's size.
    void Apply(float *buf, bool interleaved, int n, float rate);
    // The same with the preamp alone; nothing when the preamp is exactly 1.
    void ApplyPreampOnly(float *buf, bool interleaved, int n);
    // Rebuilds curveSize/2 entries from 10 Hz to topHz.
    void RebuildCurve(float topHz);

    // Sets point 1 .. 7 from a linear band gain (20 log10 g dB, -400 dB for g <= 1e-20)
    // and marks the curve for rebuilding.
    void setPointGain(int point, float gain);
    float cachedBandGain(int point) const
    {
        return m_cachedBandGain[point];
    }
    float pointGainDb(int point) const
    {
        return m_pointGainDb[point];
    }
    void setPreamp(float gain)
    {
        preamp = gain;
    }
    float preampGain() const
    {
        return preamp;
    }
    bool isCurveValid() const
    {
        return curveValid;
    }
    const float *curve() const
    {
        return gainCurve.data();
    }
    int capacity() const
    {
        return allocSize;
    }

private:
    float m_pointGainDb[9];
    float m_cachedBandGain[9];
    std::vector<float> gainCurve;
    float logFreq[9];
    bool curveValid = false;
    float curveRate = 44100.0f;
    int curveSize;
    int allocSize;
    float preamp = 1.0f;
};
