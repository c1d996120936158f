/*
 * Tests RealFft, a real-input FFT wrapper with two output layouts. With the flag true, it writes
 * N/2 + 1 re/im pairs across N + 2 floats, with zero imaginary parts at the ends. With it false,
 * it writes N floats, with element 1 holding re(N/2). A parameterised suite over powers of two
 * from 2 to 4096 checks the impulse response, round trips, agreement with a direct DFT and the
 * own-array calls. Separate tests check that a new plan is made only when the size changes and
 * that sizes which are not powers of two throw.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/RealFft.h"

namespace {

std::vector<float> randomSignal(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    // Two spare floats let either layout transform in place, and they stay zero.
    std::vector<float> x(static_cast<size_t>(n) + 2, 0.0f);
    for (int i = 0; i < n; ++i)
        x[i] = dist(gen);
    return x;
}

class RealFftSizes : public ::testing::TestWithParam<int> {};

TEST_P(RealFftSizes, ImpulseGivesExactOnesInBothLayouts)
{
    const int n = GetParam();
    RealFft ccs(true);
    std::vector<float> buf(n + 2, 0.0f);
    // Each bin of a unit impulse's DFT is exactly 1 + 0i.
    buf[0] = 1.0f;
    ccs.FftForward(buf.data(), n);
    for (int k = 0; k <= n / 2; ++k) {
        ASSERT_EQ(buf[2 * k], 1.0f) << "re(" << k << ")";
        ASSERT_EQ(buf[2 * k + 1], 0.0f) << "im(" << k << ")";
    }
    // The round trip restores the impulse, so FftInverse includes the 1/N scale.
    ccs.FftInverse(buf.data(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(buf[i], i == 0 ? 1.0f : 0.0f, 1e-6f) << i;

    RealFft packed(false);
    std::vector<float> p(n, 0.0f);
    p[0] = 1.0f;
    packed.FftForward(p.data(), n);
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(p[1], 1.0f); // re(N/2)
    for (int k = 1; k < n / 2; ++k) {
        ASSERT_EQ(p[2 * k], 1.0f);
        ASSERT_EQ(p[2 * k + 1], 0.0f);
    }
}

TEST_P(RealFftSizes, RandomRoundTripInBothLayouts)
{
    const int n = GetParam();
    for (bool ccsLayout : {true, false}) {
        RealFft fft(ccsLayout);
        // The seed depends on n, so each size gets its own signal.
        std::vector<float> x = randomSignal(n, 7u + n);
        std::vector<float> buf = x;
        fft.FftForward(buf.data(), n);
        fft.FftInverse(buf.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(buf[i], x[i], 2e-6f) << "layout " << ccsLayout << " sample " << i;
    }
}

// The forms on the wrapper's own arrays give what the copying forms give, to the bit, in
// either layout setting: the forward with its zero imaginary ends, the inverse unscaled and
// deaf to whatever the imaginary parts of bins 0 and N/2 hold.
TEST_P(RealFftSizes, OwnArrayFormsMatchTheCopyingForms)
{
    const int n = GetParam();
    for (bool ccsLayout : {true, false}) {
        RealFft copying(true);
        RealFft direct(ccsLayout);
        std::vector<float> buf = randomSignal(n, 3u + n);
        // prepare sizes the wrapper's arrays before timeData is written.
        direct.prepare(n);
        std::copy(buf.begin(), buf.begin() + n, direct.timeData());
        copying.FftForward(buf.data(), n);
        direct.ExecuteForward();
        for (int i = 0; i < n + 2; ++i)
            ASSERT_EQ(direct.spectrumData()[i], buf[i]) << "layout " << ccsLayout << ", " << i;

        // Junk in the imaginary parts of bins 0 and N/2 must not change the inverse.
        buf[1] = 0.25f;
        buf[n + 1] = -0.5f;
        std::copy(buf.begin(), buf.end(), direct.spectrumData());
        copying.FftInverse(buf.data(), n);
        direct.ExecuteInverse();
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(direct.timeData()[i] * (1.0f / static_cast<float>(n)), buf[i])
                << "layout " << ccsLayout << ", " << i;
    }
}

TEST_P(RealFftSizes, ForwardIsTheUnscaledDftAndPackedMovesNyquistToElementOne)
{
    const int n = GetParam();
    const std::vector<float> x = randomSignal(n, 99u + n);
    std::vector<float> ccs = x;
    std::vector<float> packed(x.begin(), x.begin() + n);
    RealFft a(true);
    RealFft b(false);
    a.FftForward(ccs.data(), n);
    b.FftForward(packed.data(), n);

    EXPECT_FLOAT_EQ(packed[0], ccs[0]);
    // Element 1 of the packed form holds re(N/2), which sits at element n in the other layout.
    EXPECT_FLOAT_EQ(packed[1], ccs[n]);
    EXPECT_EQ(ccs[1], 0.0f);
    EXPECT_EQ(ccs[n + 1], 0.0f);
    for (int i = 2; i < n; ++i)
        ASSERT_FLOAT_EQ(packed[i], ccs[i]) << i;

    // Against a direct DFT at a few bins, including DC and Nyquist.
    for (int k : {0, 1, n / 4, n / 2 - 1, n / 2}) {
        double re = 0.0;
        double im = 0.0;
        for (int i = 0; i < n; ++i) {
            const double a2 = -2.0 * M_PI * k * i / n;
            re += x[i] * std::cos(a2);
            im += x[i] * std::sin(a2);
        }
        // The tolerance grows with n because float summation error grows with the length.
        const double tol = 1e-5 * n;
        EXPECT_NEAR(ccs[2 * k], re, tol) << "bin " << k;
        EXPECT_NEAR(ccs[2 * k + 1], im, tol) << "bin " << k;
    }

    // Packed inverse reads re(N/2) from element 1.
    b.FftInverse(packed.data(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(packed[i], x[i], 2e-6f) << i;
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, RealFftSizes,
                         ::testing::Values(2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096));

TEST(RealFft, PlansOnlyWhenTheSizeChanges)
{
    RealFft fft(true);
    // No plan exists before the first transform.
    EXPECT_EQ(fft.plansMade(), 0);
    EXPECT_EQ(fft.planSize(), 0);
    std::vector<float> buf(4098, 0.0f);

    fft.FftForward(buf.data(), 1024);
    EXPECT_EQ(fft.plansMade(), 1);
    EXPECT_EQ(fft.planSize(), 1024);
    // The plan order is log2 of the size, so 1024 gives 10.
    EXPECT_EQ(fft.planOrder(), 10);

    fft.FftInverse(buf.data(), 1024);
    fft.FftForward(buf.data(), 1024);
    // Either direction at the same size reuses the plan.
    EXPECT_EQ(fft.plansMade(), 1);

    fft.FftInverse(buf.data(), 4096);
    EXPECT_EQ(fft.plansMade(), 2);
    EXPECT_EQ(fft.planOrder(), 12);
    fft.FftForward(buf.data(), 1024);
    // Going back to 1024 makes a third plan, so only the last size's plan is kept.
    EXPECT_EQ(fft.plansMade(), 3);
}

TEST(RealFft, LayoutFlagCanBeClearedForTheKit)
{
    RealFft fft(true);
    // The flag can change after construction. In the packed layout, element 1 holds the Nyquist
    // bin, which is 8 for eight alternating ±1 samples, and DC is 0.
    fft.setCcsLayout(false);
    std::vector<float> buf(8, 0.0f);
    buf[0] = 1.0f;
    buf[1] = -1.0f; // alternating: all energy at Nyquist after DC
    buf[2] = 1.0f;
    buf[3] = -1.0f;
    buf[4] = 1.0f;
    buf[5] = -1.0f;
    buf[6] = 1.0f;
    buf[7] = -1.0f;
    fft.FftForward(buf.data(), 8);
    EXPECT_FLOAT_EQ(buf[0], 0.0f);
    EXPECT_FLOAT_EQ(buf[1], 8.0f);
}

TEST(RealFft, RefusesSizesThatAreNotPowersOfTwo)
{
    RealFft fft(true);
    std::vector<float> buf(1002, 0.0f);
    EXPECT_THROW(fft.FftForward(buf.data(), 1000), std::invalid_argument);
    // A size of 1 is refused as well.
    EXPECT_THROW(fft.FftForward(buf.data(), 1), std::invalid_argument);
}

TEST(RealFft, SetupSucceedsOnceAndAnswersTheSameLater)
{
    EXPECT_TRUE(RealFft::Setup());
    // A second Setup call also returns true.
    EXPECT_TRUE(RealFft::Setup());
}

} // namespace
