/*
 * Compares the vector math kernels with the standard library or plain loops, mostly to the bit:
 * four-wide atan2, rectangular and polar conversion, element-wise products, and the planar-float
 * to interleaved 16-bit writer. Counts run from 0 to 9 (frames to 17) so both whole groups of four
 * and every remainder are exercised. Buffers reach one element past count, preset to 7.0 or 0xAB,
 * to catch writes beyond the end. Inputs mix seeded random values with edge lists of signed zeros,
 * axes, quadrant boundaries, rounding ties and out-of-range values.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/SampleFormat.h"
#include "dsp/VectorMath.h"

namespace {

// The float nearest pi, so results on the axes can be compared exactly.
constexpr float kPi = 3.1415927f;

TEST(Atan2x4, ExactCasesAndQuadrants)
{
    const float y[4] = {1.0f, 0.0f, -1.0f, 0.0f};
    const float x[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    float out[4];
    // On the axes and at the origin Atan2x4 must be exact: pi / 2, pi, -pi / 2, and 0 for (0, 0).
    Atan2x4(y, x, out);
    EXPECT_EQ(out[0], kPi / 2);
    EXPECT_EQ(out[1], kPi);
    EXPECT_EQ(out[2], -kPi / 2);
    EXPECT_EQ(out[3], 0.0f);

    const float y2[4] = {1.0f, 0.0f, -1.0f, -2.0f};
    const float x2[4] = {-1.0f, 3.0f, -1.0f, 0.5f};
    // Off the axes a 2e-4 radian error is allowed, but the positive x axis must still give exactly
    // 0.
    Atan2x4(y2, x2, out);
    EXPECT_NEAR(out[0], kPi - std::atan(1.0f), 2e-4f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_NEAR(out[2], -(kPi - std::atan(1.0f)), 2e-4f);
    EXPECT_NEAR(out[3], std::atan2(-2.0f, 0.5f), 2e-4f);
}

TEST(Atan2x4, FollowsAtan2OverTheCircle)
{
    // Random points in all four quadrants, each within 2e-4 of std::atan2.
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> dist(-100.0f, 100.0f);
    for (int i = 0; i < 2000; ++i) {
        float y[4];
        float x[4];
        for (int j = 0; j < 4; ++j) {
            y[j] = dist(gen);
            x[j] = dist(gen);
        }
        float out[4];
        Atan2x4(y, x, out);
        for (int j = 0; j < 4; ++j)
            ASSERT_NEAR(out[j], std::atan2(y[j], x[j]), 2e-4f) << y[j] << ", " << x[j];
    }
}

// Every bin count from 0 to 9 (the whole groups of four and each remainder), scales from
// the faint to the loud, and the edges of atan2: signed zeros, the axes, the diagonals.
TEST(PolarFromRect, FollowsAtan2AndHypotForEveryCount)
{
    struct Case {
        float re, im;
    };
    const std::vector<Case> edges = {
        {0.0f, 0.0f},    {-0.0f, 0.0f},  {0.0f, -0.0f},       {-0.0f, -0.0f},      {1.0f, 0.0f},
        {-1.0f, 0.0f},   {-1.0f, -0.0f}, {0.0f, 2.0f},        {0.0f, -2.0f},       {-0.0f, 3.0f},
        {1.0f, 1.0f},    {-1.0f, 1.0f},  {-1.0f, -1.0f},      {1.0f, -1.0f},       {1e-30f, 1.0f},
        {-1.0f, 1e-30f}, {3e5f, -2e-3f}, {0.41421356f, 1.0f}, {1.0f, 0.41421356f},
    };
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-20, 6);
    for (int count = 0; count <= 9; ++count) {
        for (int round = 0; round < 300; ++round) {
            std::vector<float> spectrum(2 * count + 2, 7.0f);
            for (int k = 0; k < count; ++k) {
                // Edges are used in order, e = round * count + k, until all 19 are gone, then
                // random values follow; at count 9, rounds 0 and 1 take edges 0 to 17 and round 2
                // takes the last.
                const size_t e = static_cast<size_t>(round * count + k);
                const Case c = e < edges.size() ? edges[e]
                                                : Case{std::ldexp(mantissa(gen), exponent(gen)),
                                                       std::ldexp(mantissa(gen), exponent(gen))};
                spectrum[2 * k] = c.re;
                spectrum[2 * k + 1] = c.im;
            }
            std::vector<float> mag(count + 1, 7.0f);
            std::vector<float> phase(count + 1, 7.0f);
            // Argument order is spectrum, count of complex pairs, then magnitude and phase.
            PolarFromRect(spectrum.data(), count, mag.data(), phase.data());
            for (int k = 0; k < count; ++k) {
                const double re = spectrum[2 * k];
                const double im = spectrum[2 * k + 1];
                const double want = std::atan2(im, re);
                // Besides lying within 3e-7, the sign must match atan2, so signed zeros map as
                // atan2 maps them: (-0, 0) gives pi, (-1, -0) gives -pi and (0, -0) gives -0.
                ASSERT_NEAR(phase[k], want, 3e-7) << re << ", " << im;
                ASSERT_EQ(std::signbit(phase[k]), std::signbit(want)) << re << ", " << im;
                // The magnitude must equal the float square root of the float sum of squares, to
                // the bit.
                ASSERT_EQ(mag[k], std::sqrt(spectrum[2 * k] * spectrum[2 * k] +
                                            spectrum[2 * k + 1] * spectrum[2 * k + 1]));
            }
            // The entries at count were preset to 7.0 and must be untouched.
            ASSERT_EQ(mag[count], 7.0f) << "wrote past " << count;
            ASSERT_EQ(phase[count], 7.0f) << "wrote past " << count;
        }
    }
}

// Phases over many turns either way, the quadrant boundaries and signed zero.
TEST(RectFromPolar, FollowsCosAndSinForEveryCount)
{
    // Signed zero, multiples of pi / 4, and angles many turns out.
    const std::vector<float> edges = {0.0f, -0.0f,       kPi / 4, kPi / 2, -kPi / 2, kPi,
                                      -kPi, 3 * kPi / 4, 2 * kPi, -5.5f,   100.25f,  -2000.0f};
    std::mt19937 gen(8);
    std::uniform_real_distribution<float> angle(-30.0f, 30.0f);
    std::uniform_real_distribution<float> level(0.0f, 1000.0f);
    for (int count = 0; count <= 9; ++count) {
        for (int round = 0; round < 300; ++round) {
            std::vector<float> mag(count);
            std::vector<float> phase(count);
            for (int k = 0; k < count; ++k) {
                const size_t e = static_cast<size_t>(round * count + k);
                phase[k] = e < edges.size() ? edges[e] : angle(gen);
                // Magnitudes up to 1000, so the tolerance below scales with m.
                mag[k] = level(gen);
            }
            std::vector<float> spectrum(2 * count + 2, 7.0f);
            RectFromPolar(mag.data(), phase.data(), count, spectrum.data());
            for (int k = 0; k < count; ++k) {
                const double m = mag[k];
                const double a = phase[k];
                // A few units in the last place of the magnitude; far turns lose more to the
                // reduction of the angle.
                const double tol = m * (std::fabs(a) > 100.0 ? 2e-6 : 3e-7);
                ASSERT_NEAR(spectrum[2 * k], m * std::cos(a), tol) << a;
                ASSERT_NEAR(spectrum[2 * k + 1], m * std::sin(a), tol) << a;
            }
            // The first float after the last written pair must still be 7.0.
            ASSERT_EQ(spectrum[2 * count], 7.0f) << "wrote past " << count;
        }
    }
}

// Each count from 0 to 9, into another array and in place: the same floats as the plain
// loops, to the bit, and nothing written at count or beyond.
TEST(MultiplyBy, AndTheOtherProductsMatchThePlainLoopsForEveryCount)
{
    std::mt19937 gen(4);
    std::uniform_real_distribution<float> dist(-3.0f, 3.0f);
    for (int count = 0; count <= 9; ++count) {
        std::vector<float> values(count + 1);
        std::vector<float> factors(count + 1);
        std::vector<float> acc(count + 1);
        for (int i = 0; i <= count; ++i) {
            values[i] = dist(gen);
            factors[i] = dist(gen);
            acc[i] = dist(gen);
        }
        const float first = dist(gen);
        const float last = dist(gen);
        std::vector<float> product(count + 1, 7.0f);
        // The kernels run over count elements; entry count exists too, so a write beyond it shows.
        MultiplyBy(values.data(), first, count, product.data());
        std::vector<float> inPlace = values;
        // The same pointer as source and destination: MultiplyBy must work in place.
        MultiplyBy(inPlace.data(), first, count, inPlace.data());
        std::vector<float> sum = acc;
        MultiplyAdd(values.data(), first, count, sum.data());
        std::vector<float> into(count + 1, 7.0f);
        MultiplyInto(values.data(), factors.data(), count, into.data());
        std::vector<float> scaled = acc;
        MultiplyAddScaled(values.data(), first, factors.data(), last, count, scaled.data());
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(product[i], values[i] * first) << count;
            ASSERT_EQ(inPlace[i], values[i] * first) << count;
            ASSERT_EQ(sum[i], acc[i] + values[i] * first) << count;
            ASSERT_EQ(into[i], values[i] * factors[i]) << count;
            // Bit equality holds only if the kernel rounds in this order: values times first,
            // times factor, times last, then added to the accumulator.
            ASSERT_EQ(scaled[i], acc[i] + ((values[i] * first) * factors[i]) * last) << count;
        }
        EXPECT_EQ(product[count], 7.0f) << count;
        // In place, the entry past count keeps its original value.
        EXPECT_EQ(inPlace[count], values[count]) << count;
        EXPECT_EQ(sum[count], acc[count]) << count;
        EXPECT_EQ(into[count], 7.0f) << count;
        EXPECT_EQ(scaled[count], acc[count]) << count;
    }
}

// The 16-bit writer against the one-sample conversion, for mono and stereo and every frame
// count up to 17 (whole groups and the rest), on full scale, the clamps either side, the
// rounding ties and the odd values.
TEST(InterleaveToS16, MatchesTheOneSampleConversion)
{
    // One 16-bit step. The edges cover half-step rounding ties, values a step inside and outside
    // full scale, values far out of range, and NaN; FloatToS16 is the reference for each.
    const float step = 1.0f / 32768.0f;
    const std::vector<float> edges = {
        0.0f,        -0.0f,        0.5f,          -0.5f,        1.0f,
        -1.0f,       1.5f,         -1.5f,         0.5f * step,  -0.5f * step,
        1.5f * step, -1.5f * step, 1.0f - step,   -1.0f - step, 1.0f - 0.5f * step,
        1e30f,       -1e30f,       std::nanf(""), 0.25f * step};
    std::mt19937 gen(2);
    std::uniform_real_distribution<float> dist(-1.2f, 1.2f);
    for (int channels = 1; channels <= 2; ++channels) {
        for (int frames = 0; frames <= 17; ++frames) {
            std::vector<float> in[2] = {std::vector<float>(frames), std::vector<float>(frames)};
            // Every other sample from the edge list, from a different place for each count,
            // so the edges fall in whole groups and in the rest.
            size_t next = static_cast<size_t>(frames);
            for (int i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    in[c][i] = (i + c) % 2 == 0 ? edges[next++ % edges.size()] : dist(gen);
            const float *const planes[2] = {in[0].data(), in[1].data()};
            // Two spare bytes preset to 0xAB catch a write past the last sample.
            std::vector<uint8_t> out(2 * channels * frames + 2, 0xAB);
            InterleaveToS16(planes, channels, frames, out.data());
            for (int i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c) {
                    int16_t got;
                    // Sample c of frame i sits at byte 2 * (i * channels + c); memcpy reads it
                    // from the byte buffer in native byte order.
                    std::memcpy(&got, &out[2 * (i * channels + c)], sizeof got);
                    ASSERT_EQ(got, FloatToS16(in[c][i]))
                        << in[c][i] << ", " << channels << " channels, frame " << i;
                }
            EXPECT_EQ(out[2 * channels * frames], 0xAB) << "wrote past " << frames;
        }
    }
}

TEST(MultiplyInPlace, MultipliesEveryElementUpToCount)
{
    std::vector<float> values = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<float> factors = {2, 2, 2, 2, 3, 3, 3, 3};
    // Count 7 of 8: the last value, 8, must stay.
    MultiplyInPlace(factors.data(), 7, values.data());
    EXPECT_EQ(values, (std::vector<float>{2, 4, 6, 8, 15, 18, 21, 8}));
    // Zero and negative counts leave the values untouched.
    MultiplyInPlace(factors.data(), 0, values.data());
    MultiplyInPlace(factors.data(), -3, values.data());
    EXPECT_EQ(values[0], 2.0f);
}

} // namespace
