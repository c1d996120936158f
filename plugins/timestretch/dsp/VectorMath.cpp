// Four-wide helpers.
// Atan2x4:
// 1. r = 1/x from the reciprocal estimate refined by two Newton steps; t = |y r|.
// 2. t > 1: z = -1/t (same estimate), offset pi/2; else z = t, offset 0.
// 3. p = offset + odd polynomial of degree 7 in z (atan on 0 .. 1).
// 4. Quadrant from the signs of x and y; |x| < 1e-6 gives pi/2 before the sign of y.
// 5. The exact cases for y = 0 and x = 0 overwrite the result element by element.
#include "dsp/VectorMath.h"

#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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
