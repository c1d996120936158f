// Four-wide helpers.
// Atan2x4:
// 1. r = 1/x from the reciprocal estimate refined by two Newton steps; t = |y r|.
// 2. t > 1: z = -1/t (same estimate), offset pi/2; else z = t, offset 0.
// 3. p = offset + odd polynomial of degree 7 in z (atan on 0 .. 1).
// 4. Quadrant from the signs of x and y; |x| < 1e-6 gives pi/2 before the sign of y.
// 5. The exact cases for y = 0 and x = 0 overwrite the result element by element.
// PolarFromRect, the precise arctangent: a = min(|x|, |y|) / max(|x|, |y|); above tan(pi/8)
// it is folded to (a - 1) / (a + 1) plus pi/4; an odd polynomial of degree 9 on the rest;
// then pi/2 - r when |y| > |x|, pi - r when x is negative (its sign bit) and the sign of y.
// RectFromPolar: the angle is reduced by multiples of pi/4 (an even count, so the rest lies
// in -pi/4 .. pi/4) with pi/4 split in three parts; sine and cosine polynomials on the rest;
// the count's bits swap them and set their signs.
#include "dsp/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dsp/SampleFormat.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

#if defined(__SSE2__)
inline __m128 refinedReciprocal(__m128 v)
{
    const __m128 two = _mm_set1_ps(2.0f);
    __m128 r = _mm_rcp_ps(v);
    r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(r, v)));
    r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(r, v)));
    return r;
}

inline __m128 absPs(__m128 v)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

inline __m128 selectPs(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// All ones where the sign bit of v is set.
inline __m128 signMaskPs(__m128 v)
{
    return _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(v), 31));
}

inline __m128 preciseAtan2Ps(__m128 y, __m128 x)
{
    const __m128 ax = absPs(x);
    const __m128 ay = absPs(y);
    const __m128 big = _mm_max_ps(ax, ay);
    const __m128 small = _mm_min_ps(ax, ay);
    const __m128 one = _mm_set1_ps(1.0f);
    // At the origin 0 / 0 gives NaN; the mask makes it 0.
    const __m128 a = _mm_and_ps(_mm_div_ps(small, big), _mm_cmpgt_ps(big, _mm_setzero_ps()));
    const __m128 fold = _mm_cmpgt_ps(a, _mm_set1_ps(0.41421356f));
    const __m128 z = selectPs(fold, _mm_div_ps(_mm_sub_ps(a, one), _mm_add_ps(a, one)), a);
    const __m128 z2 = _mm_mul_ps(z, z);
    __m128 p = _mm_set1_ps(8.05374449538e-2f);
    p = _mm_sub_ps(_mm_mul_ps(p, z2), _mm_set1_ps(1.38776856032e-1f));
    p = _mm_add_ps(_mm_mul_ps(p, z2), _mm_set1_ps(1.99777106478e-1f));
    p = _mm_sub_ps(_mm_mul_ps(p, z2), _mm_set1_ps(3.33329491539e-1f));
    p = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(p, z2), z), z);
    __m128 r = _mm_add_ps(_mm_and_ps(fold, _mm_set1_ps(0.78539816f)), p);
    r = selectPs(_mm_cmpgt_ps(ay, ax), _mm_sub_ps(_mm_set1_ps(kHalfPi), r), r);
    r = selectPs(signMaskPs(x), _mm_sub_ps(_mm_set1_ps(kPi), r), r);
    return _mm_xor_ps(r, _mm_and_ps(y, _mm_set1_ps(-0.0f)));
}

inline void sinCosPs(__m128 x, __m128 *sinOut, __m128 *cosOut)
{
    const __m128 ax = absPs(x);
    __m128i j = _mm_cvttps_epi32(_mm_mul_ps(ax, _mm_set1_ps(1.27323954f)));
    j = _mm_and_si128(_mm_add_epi32(j, _mm_set1_epi32(1)), _mm_set1_epi32(~1));
    const __m128 q = _mm_cvtepi32_ps(j);
    __m128 r = _mm_sub_ps(ax, _mm_mul_ps(q, _mm_set1_ps(0.78515625f)));
    r = _mm_sub_ps(r, _mm_mul_ps(q, _mm_set1_ps(2.4187564849853515625e-4f)));
    r = _mm_sub_ps(r, _mm_mul_ps(q, _mm_set1_ps(3.77489497744594108e-8f)));
    const __m128 z = _mm_mul_ps(r, r);
    __m128 s = _mm_set1_ps(-1.9515295891e-4f);
    s = _mm_add_ps(_mm_mul_ps(s, z), _mm_set1_ps(8.3321608736e-3f));
    s = _mm_sub_ps(_mm_mul_ps(s, z), _mm_set1_ps(1.6666654611e-1f));
    s = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(s, z), r), r);
    __m128 c = _mm_set1_ps(2.443315711809948e-5f);
    c = _mm_sub_ps(_mm_mul_ps(c, z), _mm_set1_ps(1.388731625493765e-3f));
    c = _mm_add_ps(_mm_mul_ps(c, z), _mm_set1_ps(4.166664568298827e-2f));
    c = _mm_mul_ps(_mm_mul_ps(c, z), z);
    c = _mm_add_ps(_mm_sub_ps(c, _mm_mul_ps(z, _mm_set1_ps(0.5f))), _mm_set1_ps(1.0f));
    // Count 2 and 6 (mod 8) swap sine and cosine; 4 and 6 negate the sine, 2 and 4 the
    // cosine; a negative angle negates the sine.
    const __m128 swap =
        _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(j, _mm_set1_epi32(2)), _mm_set1_epi32(2)));
    const __m128 sinSign =
        _mm_xor_ps(_mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(j, _mm_set1_epi32(4)), 29)),
                   _mm_and_ps(x, _mm_set1_ps(-0.0f)));
    const __m128 cosSign = _mm_castsi128_ps(
        _mm_slli_epi32(_mm_and_si128(_mm_add_epi32(j, _mm_set1_epi32(2)), _mm_set1_epi32(4)), 29));
    *sinOut = _mm_xor_ps(selectPs(swap, c, s), sinSign);
    *cosOut = _mm_xor_ps(selectPs(swap, s, c), cosSign);
}

// FloatToS16 on four lanes, as 32-bit integers: the bias puts the rounded sample in the
// low 16 bits, which are sign-extended; the clamps overwrite.
inline __m128i floatToS16Epi32(__m128 v)
{
    const __m128 biased = _mm_add_ps(v, _mm_set1_ps(384.0f));
    const __m128i bits = _mm_castps_si128(biased);
    const __m128i low = _mm_srai_epi32(_mm_slli_epi32(bits, 16), 16);
    const __m128 high = _mm_cmpgt_ps(biased, _mm_set1_ps(384.0f + 32767.0f / 32768.0f));
    const __m128 under = _mm_cmplt_ps(biased, _mm_set1_ps(383.0f));
    __m128i r = _mm_castps_si128(
        selectPs(under, _mm_castsi128_ps(_mm_set1_epi32(-32768)), _mm_castsi128_ps(low)));
    r = _mm_castps_si128(
        selectPs(high, _mm_castsi128_ps(_mm_set1_epi32(32767)), _mm_castsi128_ps(r)));
    return r;
}

// Four bins of an interleaved spectrum.
inline void polarFromRect4(const float *spectrum, float *magnitude, float *phase)
{
    const __m128 a = _mm_loadu_ps(spectrum);
    const __m128 b = _mm_loadu_ps(spectrum + 4);
    const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    _mm_storeu_ps(magnitude, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im))));
    _mm_storeu_ps(phase, preciseAtan2Ps(im, re));
}

inline void rectFromPolar4(const float *magnitude, const float *phase, float *spectrum)
{
    __m128 s;
    __m128 c;
    sinCosPs(_mm_loadu_ps(phase), &s, &c);
    const __m128 m = _mm_loadu_ps(magnitude);
    const __m128 re = _mm_mul_ps(m, c);
    const __m128 im = _mm_mul_ps(m, s);
    _mm_storeu_ps(spectrum, _mm_unpacklo_ps(re, im));
    _mm_storeu_ps(spectrum + 4, _mm_unpackhi_ps(re, im));
}
#else
inline void polarFromRect4(const float *spectrum, float *magnitude, float *phase)
{
    for (int i = 0; i < 4; ++i) {
        const float re = spectrum[2 * i];
        const float im = spectrum[2 * i + 1];
        magnitude[i] = std::sqrt(re * re + im * im);
        phase[i] = std::atan2(im, re);
    }
}

inline void rectFromPolar4(const float *magnitude, const float *phase, float *spectrum)
{
    for (int i = 0; i < 4; ++i) {
        spectrum[2 * i] = magnitude[i] * std::cos(phase[i]);
        spectrum[2 * i + 1] = magnitude[i] * std::sin(phase[i]);
    }
}
#endif

} // namespace

void Atan2x4(const float *y, const float *x, float *out)
{
#if defined(__SSE2__)
    const __m128 vy = _mm_loadu_ps(y);
    const __m128 vx = _mm_loadu_ps(x);
    const __m128 t = absPs(_mm_mul_ps(vy, refinedReciprocal(vx)));
    const __m128 big = _mm_cmpgt_ps(t, _mm_set1_ps(1.0f));
    const __m128 inv = _mm_sub_ps(_mm_setzero_ps(), refinedReciprocal(t));
    const __m128 z = _mm_or_ps(_mm_and_ps(big, inv), _mm_andnot_ps(big, t));
    const __m128 offset = _mm_and_ps(big, _mm_set1_ps(kHalfPi));
    const __m128 z2 = _mm_mul_ps(z, z);
    __m128 poly = _mm_set1_ps(-0.044326555f);
    poly = _mm_add_ps(_mm_mul_ps(poly, z2), _mm_set1_ps(0.15557866f));
    poly = _mm_add_ps(_mm_mul_ps(poly, z2), _mm_set1_ps(-0.3258084f));
    poly = _mm_add_ps(_mm_mul_ps(poly, z2), _mm_set1_ps(0.99978787f));
    float p[4];
    _mm_storeu_ps(p, _mm_add_ps(offset, _mm_mul_ps(poly, z)));
#else
    float p[4];
    for (int i = 0; i < 4; ++i) {
        float t = std::fabs(y[i] * (1.0f / x[i]));
        float z = t;
        float offset = 0.0f;
        if (t > 1.0f) {
            z = -1.0f / t;
            offset = kHalfPi;
        }
        const float z2 = z * z;
        p[i] = offset +
               z * (0.99978787f + z2 * (-0.3258084f + z2 * (0.15557866f + z2 * -0.044326555f)));
    }
#endif
    for (int i = 0; i < 4; ++i) {
        float a;
        if (std::fabs(x[i]) < 0.000001f)
            a = kHalfPi;
        else
            a = x[i] < 0.0f ? kPi - p[i] : p[i];
        a = y[i] < 0.0f ? -a : a;
        if (y[i] == 0.0f)
            a = x[i] < 0.0f ? kPi : 0.0f;
        if (x[i] == 0.0f)
            a = y[i] > 0.0f ? kHalfPi : (y[i] < 0.0f ? -kHalfPi : 0.0f);
        out[i] = a;
    }
}

void MultiplyInPlace(const float *factors, int count, float *values)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128 v = _mm_mul_ps(_mm_loadu_ps(values + i), _mm_loadu_ps(factors + i));
        _mm_storeu_ps(values + i, v);
    }
#endif
    for (; i < count; ++i)
        values[i] *= factors[i];
}

void MultiplyBy(const float *values, float factor, int count, float *out)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 f = _mm_set1_ps(factor);
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(values + i), f));
#endif
    for (; i < count; ++i)
        out[i] = values[i] * factor;
}

void MultiplyAdd(const float *values, float factor, int count, float *acc)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 f = _mm_set1_ps(factor);
    for (; i + 4 <= count; i += 4) {
        const __m128 v = _mm_mul_ps(_mm_loadu_ps(values + i), f);
        _mm_storeu_ps(acc + i, _mm_add_ps(_mm_loadu_ps(acc + i), v));
    }
#endif
    for (; i < count; ++i)
        acc[i] += values[i] * factor;
}

void MultiplyInto(const float *values, const float *factors, int count, float *out)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(values + i), _mm_loadu_ps(factors + i)));
#endif
    for (; i < count; ++i)
        out[i] = values[i] * factors[i];
}

void MultiplyAddScaled(const float *values, float first, const float *factors, float last,
                       int count, float *acc)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 f = _mm_set1_ps(first);
    const __m128 l = _mm_set1_ps(last);
    for (; i + 4 <= count; i += 4) {
        __m128 v = _mm_mul_ps(_mm_loadu_ps(values + i), f);
        v = _mm_mul_ps(_mm_mul_ps(v, _mm_loadu_ps(factors + i)), l);
        _mm_storeu_ps(acc + i, _mm_add_ps(_mm_loadu_ps(acc + i), v));
    }
#endif
    for (; i < count; ++i)
        acc[i] += ((values[i] * first) * factors[i]) * last;
}

void PolarFromRect(const float *spectrum, int count, float *magnitude, float *phase)
{
    int k = 0;
    for (; k + 4 <= count; k += 4)
        polarFromRect4(spectrum + 2 * k, magnitude + k, phase + k);
    if (k >= count)
        return;
    // The last one to three bins go through the same arithmetic in padded copies.
    float in[8] = {};
    float mag[4];
    float ph[4];
    std::copy(spectrum + 2 * k, spectrum + 2 * count, in);
    polarFromRect4(in, mag, ph);
    std::copy(mag, mag + (count - k), magnitude + k);
    std::copy(ph, ph + (count - k), phase + k);
}

void RectFromPolar(const float *magnitude, const float *phase, int count, float *spectrum)
{
    int k = 0;
    for (; k + 4 <= count; k += 4)
        rectFromPolar4(magnitude + k, phase + k, spectrum + 2 * k);
    if (k >= count)
        return;
    float mag[4] = {};
    float ph[4] = {};
    float out[8];
    std::copy(magnitude + k, magnitude + count, mag);
    std::copy(phase + k, phase + count, ph);
    rectFromPolar4(mag, ph, out);
    std::copy(out, out + 2 * (count - k), spectrum + 2 * k);
}

void InterleaveToS16(const float *const *in, int channels, int frames, uint8_t *out)
{
    int i = 0;
#if defined(__SSE2__)
    if (channels == 2) {
        for (; i + 4 <= frames; i += 4) {
            const __m128i l = floatToS16Epi32(_mm_loadu_ps(in[0] + i));
            const __m128i r = floatToS16Epi32(_mm_loadu_ps(in[1] + i));
            const __m128i lr = _mm_unpacklo_epi16(_mm_packs_epi32(l, l), _mm_packs_epi32(r, r));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * i), lr);
        }
    } else if (channels == 1) {
        for (; i + 8 <= frames; i += 8) {
            const __m128i a = floatToS16Epi32(_mm_loadu_ps(in[0] + i));
            const __m128i b = floatToS16Epi32(_mm_loadu_ps(in[0] + i + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 2 * i), _mm_packs_epi32(a, b));
        }
    }
#endif
    for (; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const int16_t s = FloatToS16(in[c][i]);
            std::memcpy(out + 2 * (i * channels + c), &s, sizeof s);
        }
    }
}
