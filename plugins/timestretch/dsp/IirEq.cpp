// Band-pass bank.
// 1. Pick the coefficient table by rate (centres 60 Hz .. 15 kHz at 44.1 kHz; the lower
//    tables move the sections up so that they stay below Nyquist).
// 2. Per sample and band: w = c0 x - c1 s0 - c2 s1; y_b = w + c3 s0 + c4 s1 (c3 = 0,
//    c4 = -1: a band-pass zero pair at DC and Nyquist); sum y_b times the band gain.
#include "dsp/IirEq.h"

namespace {

struct Section {
    float c0, c1, c2, c3, c4;
};

const Section kTableHigh[7] = {
    {0.00255797408f, -1.99481118f, 0.994884074f, 0.0f, -1.0f},
    {0.00637008715f, -1.98680604f, 0.987259805f, 0.0f, -1.0f},
    {0.0168007612f, -1.96320605f, 0.966398478f, 0.0f, -1.0f},
    {0.0408578217f, -1.89884734f, 0.918284357f, 0.0f, -1.0f},
    {0.0914007276f, -1.71199226f, 0.817198515f, 0.0f, -1.0f},
    {0.184567288f, -1.07038236f, 0.630865455f, 0.0f, -1.0f},
    {0.376077801f, 0.669528842f, 0.247844368f, 0.0f, -1.0f},
};

const Section kTableMid[7] = {
    {0.00637008715f, -1.98680604f, 0.987259805f, 0.0f, -1.0f},
    {0.0168007612f, -1.96320605f, 0.966398478f, 0.0f, -1.0f},
    {0.0408578217f, -1.89884734f, 0.918284357f, 0.0f, -1.0f},
    {0.0661579743f, -1.80535114f, 0.867654085f, 0.0f, -1.0f},
    {0.0914007276f, -1.71199226f, 0.817198515f, 0.0f, -1.0f},
    {0.184567288f, -1.07038236f, 0.630865455f, 0.0f, -1.0f},
    {0.376077801f, 0.669528842f, 0.247844368f, 0.0f, -1.0f},
};

const Section kTableLow[7] = {
    {0.0168007612f, -1.96320605f, 0.966398478f, 0.0f, -1.0f},
    {0.0408578217f, -1.89884734f, 0.918284357f, 0.0f, -1.0f},
    {0.0914007276f, -1.71199226f, 0.817198515f, 0.0f, -1.0f},
    {0.137557968f, -1.39481115f, 0.724884093f, 0.0f, -1.0f},
    {0.184567288f, -1.07038236f, 0.630865455f, 0.0f, -1.0f},
    {0.286370099f, -0.206806034f, 0.43825981f, 0.0f, -1.0f},
    {0.376077801f, 0.669528842f, 0.247844368f, 0.0f, -1.0f},
};

} // namespace

IirEq::IirEq()
{
    for (int b = 0; b < 7; ++b)
        gain[b] = 1.0f;
    Reset();
}

void IirEq::SetGain(int band, float g)
{
    if (band >= 0 && band < 7)
        gain[band] = g;
}

void IirEq::Reset()
{
    for (int b = 0; b < 7; ++b)
        state[b][0] = state[b][1] = 0.0f;
}

void IirEq::Process(int rate, float *buf, int byteCount)
{
    const Section *table = rate <= 11025 ? kTableLow : (rate <= 22050 ? kTableMid : kTableHigh);
    const int count = byteCount / 4;
    for (int i = 0; i < count; ++i) {
        const float x = buf[i];
        float y = 0.0f;
        for (int b = 0; b < 7; ++b) {
            const Section &s = table[b];
            float &s0 = state[b][0];
            float &s1 = state[b][1];
            const float w = s.c0 * x - s.c1 * s0 - s.c2 * s1;
            const float yb = w + s.c3 * s0 + s.c4 * s1;
            s1 = s0;
            s0 = w;
            y += yb * gain[b];
        }
        buf[i] = y;
    }
}
