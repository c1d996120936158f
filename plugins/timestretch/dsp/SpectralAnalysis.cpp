// Spectral routines.
// 1. WrapPhase removes whole turns (an even number of half turns) from x.
// 2. BandBinLimits maps the fixed edge frequencies of the band split to bins.
// 3. Peaks are strict maxima over five bins; a found peak skips its two right neighbours.
//    Regions split between peaks at the quietest bin.
// 4. Peak frequencies come from the wrapped phase advance over the analysis hop; the output
//    phase of a peak advances by 2 pi f Hs / rate; locking spreads it over the region.
#include "dsp/SpectralAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dsp/VectorMath.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;

int edgeBin(float f, float rate, int half)
{
    const float binHz = rate / static_cast<float>(2 * half);
    return std::min(static_cast<int>(f / binHz), half);
}

// Step 3 of the peak search, shared by both forms: k runs from first to last inclusive.
int scanPeaks(int first, int last, const float *m, int *peaks, int count)
{
    for (int k = first; k <= last; ++k) {
        if (m[k] > m[k - 1] && m[k] > m[k - 2] && m[k] > m[k + 1] && m[k] > m[k + 2]) {
            peaks[count++] = k;
            k += 2;
        }
    }
    return count;
}

int splitPeakPair(int a, int c, const float *magnitude)
{
    if (a == c)
        return a;
    int index = (a + c) / 2;
    float value = std::min(magnitude[a], magnitude[c]);
    for (int j = a; j < c; ++j) {
        if (magnitude[j] < value) {
            value = magnitude[j];
            index = j;
        }
    }
    return index;
}

#if defined(__SSE2__)
// Two bins of LockPhases with the same double arithmetic as WrapPhase, so the results are
// the same to the bit. The truncation to 32 bits holds for phases below 6e9 rad.
inline void lockPair(const float *ana, double a, double factor, double s, float *out)
{
    const __m128 pair = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(ana)));
    __m128d x = _mm_cvtps_pd(pair);
    x = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(x, _mm_set1_pd(a)), _mm_set1_pd(factor)), _mm_set1_pd(s));
    __m128i t = _mm_cvttpd_epi32(_mm_mul_pd(x, _mm_set1_pd(0.3183098861837907)));
    // An odd count of half turns moves one further from zero.
    const __m128i odd = _mm_sub_epi32(_mm_setzero_si128(), _mm_and_si128(t, _mm_set1_epi32(1)));
    const __m128i away = _mm_or_si128(_mm_srai_epi32(t, 31), _mm_set1_epi32(1));
    t = _mm_add_epi32(t, _mm_and_si128(odd, away));
    x = _mm_sub_pd(x, _mm_mul_pd(_mm_cvtepi32_pd(t), _mm_set1_pd(kPi)));
    _mm_storel_pi(reinterpret_cast<__m64 *>(out), _mm_cvtpd_ps(x));
}
#endif

} // namespace

BinLimits BandBinLimits(int bandCount, int b, float rate, int n, float pitchRatio)
{
    static const float kEdges2[] = {1000.0f};
    static const float kEdges3[] = {689.0623779296875f, 2368.652099609375f};
    static const float kEdges4[] = {700.0f, 2400.0f, 8000.0f};
    const float *edges = bandCount == 2 ? kEdges2 : (bandCount == 3 ? kEdges3 : kEdges4);
    const int half = n / 2;

    BinLimits r;
    if (b == 0) {
        r.lo = 0;
        r.hi = edgeBin(edges[0], rate, half);
    } else if (b == bandCount - 1) {
        r.lo = edgeBin(edges[b - 1], rate, half);
        r.hi = half;
    } else {
        r.lo = edgeBin(edges[b - 1], rate, half);
        r.hi = edgeBin(edges[b], rate, half);
    }
    if (pitchRatio > 1.0f) {
        const float binHz = rate / static_cast<float>(n);
        const int cap = static_cast<int>((rate * 0.5f / pitchRatio) / binHz);
        r.hi = std::min(r.hi, cap);
    }
    return r;
}

void RectToPolarInBand(int lo, int hi, const float *spectrum, float *magnitude, float *phase)
{
    if (hi >= lo)
        PolarFromRect(spectrum + 2 * lo, hi - lo + 1, magnitude + lo, phase + lo);
}

void RectToPolar(const float *spectrum, float *magnitude, float *phase, int n)
{
    RectToPolarInBand(0, n / 2, spectrum, magnitude, phase);
}

void PolarToRectInBand(int lo, int hi, float *spectrum, const float *magnitude, const float *phase,
                       int n)
{
    // Bin hi is cleared below, so the band's own bins end before it.
    if (hi > lo)
        RectFromPolar(magnitude + lo, phase + lo, hi - lo, spectrum + 2 * lo);
    for (int k = 0; k < lo; ++k)
        spectrum[2 * k] = spectrum[2 * k + 1] = 0.0f;
    for (int k = hi; k <= n / 2; ++k)
        spectrum[2 * k] = spectrum[2 * k + 1] = 0.0f;
}

void PolarToRect(float *spectrum, const float *magnitude, const float *phase, int n)
{
    // Bin N/2 lies at spectrum[N], so the clearing goes first.
    std::memset(spectrum + n, 0, sizeof(float) * n);
    RectFromPolar(magnitude, phase, n / 2 + 1, spectrum);
}

int FindPeaksInBand(int lo, int hi, const float *magnitude, int *peaks)
{
    const float *m = magnitude;
    peaks[0] = lo;
    int count = 1;
    if (m[lo + 1] > m[lo + 2] && m[lo + 1] > m[lo])
        peaks[count++] = lo + 1;
    // The top bin is not searched: its phase is not carried from frame to frame.
    count = scanPeaks(lo + 2, hi - 1, m, peaks, count);
    peaks[count] = hi;
    return count;
}

int FindPeaks(int n, const float *magnitude, int *peaks)
{
    const float *m = magnitude;
    const int half = n / 2;
    peaks[0] = 0;
    int count = 1;
    if (m[1] > m[2] && m[1] > m[0])
        peaks[count++] = 1;
    if (m[1] > m[0] && m[1] > m[2] && m[1] > m[3])
        peaks[count++] = 1;
    count = scanPeaks(2, half, m, peaks, count);
    peaks[count++] = half;
    peaks[count] = half;
    return count;
}

void FindRegionsInBand(int lo, int hi, const int *peaks, int *regions, const float *magnitude,
                       int count)
{
    regions[0] = lo;
    for (int i = 0; i < count; ++i)
        regions[i + 1] = splitPeakPair(peaks[i], peaks[i + 1], magnitude);
    regions[count] = hi;
}

void FindRegions(int n, const int *peaks, int *regions, const float *magnitude, int count)
{
    FindRegionsInBand(0, n / 2, peaks, regions, magnitude, count);
}

void PeakFrequencies(const float *phase, float *freq, const int *peaks, int count, int n, int ha,
                     float *prevPhase, float rate)
{
    const double expected = ha * kTwoPi / n;
    const double toBins = (static_cast<double>(n) / ha) * (1.0 / kTwoPi);
    const double binHz = static_cast<double>(rate) / n;
    for (int i = 0; i < count; ++i) {
        const int k = peaks[i];
        const float diff = phase[k] - prevPhase[k];
        const double d = WrapPhase(diff - k * expected);
        freq[k] = static_cast<float>((d * toBins + k) * binHz);
    }
    std::memcpy(prevPhase, phase, sizeof(float) * (n / 2));
}

void AdvancePhasesAtPeaks(const float *freq, const int *peaks, int count, int n, int hs,
                          float *synthPhase, float rate)
{
    const double r = rate;
    for (int i = 0; i < count; ++i) {
        const int k = peaks[i];
        const double a = (freq[k] - k * r / n) * (n / r) * kTwoPi * (static_cast<double>(hs) / n) +
                         k * (hs * kTwoPi / n);
        synthPhase[k] = static_cast<float>(synthPhase[k] + WrapPhase(a));
    }
}

void LockPhases(float *synthPhase, const float *anaPhase, const int *peaks, const int *regions,
                int count, double factor)
{
    for (int i = 0; i < count; ++i) {
        const int p = peaks[i];
        const double s = synthPhase[p];
        const double a = anaPhase[p];
        int j = regions[i];
        const int end = regions[i + 1];
#if defined(__SSE2__)
        for (; j + 2 <= end; j += 2)
            lockPair(anaPhase + j, a, factor, s, synthPhase + j);
#endif
        for (; j < end; ++j)
            synthPhase[j] = static_cast<float>(WrapPhase((anaPhase[j] - a) * factor + s));
    }
}

void ClearAboveBin(float ratio, float *magnitude, int n)
{
    if (ratio == 0.0f)
        return;
    const int half = n / 2;
    const int cut = static_cast<int>(static_cast<float>(half) / ratio);
    for (int k = std::max(cut, 0); k < half; ++k)
        magnitude[k] = 0.0f;
}

void ResampleLinear(const float *src, float *dst, int nIn, int nOut)
{
    const int m = nOut == 0 ? 1 : nOut;
    const double step = static_cast<double>(nIn) / m;
    const int last = std::max(nIn - 1, 0);
    for (int i = 0; i < nOut; ++i) {
        const double pos = i * step;
        int i0 = static_cast<int>(pos);
        const double f = pos - i0;
        int i1 = i0 + 1;
        if (i0 >= nIn)
            i0 = last;
        if (i1 >= nIn)
            i1 = last;
        dst[i] = static_cast<float>(src[i0] * (1.0 - f) + src[i1] * f);
    }
}

void FftShift(float *buf, int n, float *scratch)
{
    const int half = n / 2;
    std::memcpy(scratch, buf, sizeof(float) * half);
    std::memmove(buf, buf + half, sizeof(float) * (n - half));
    std::memcpy(buf + (n - half), scratch, sizeof(float) * half);
}
