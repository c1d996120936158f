#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/VectorMath.h"

namespace {

constexpr float kPi = 3.1415927f;

TEST(Atan2x4, ExactCasesAndQuadrants)
{
    const float y[4] = {1.0f, 0.0f, -1.0f, 0.0f};
    const float x[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    float out[4];
    Atan2x4(y, x, out);
    EXPECT_EQ(out[0], kPi / 2);
    EXPECT_EQ(out[1], kPi);
    EXPECT_EQ(out[2], -kPi / 2);
    EXPECT_EQ(out[3], 0.0f);

    const float y2[4] = {1.0f, 0.0f, -1.0f, -2.0f};
    const float x2[4] = {-1.0f, 3.0f, -1.0f, 0.5f};
    Atan2x4(y2, x2, out);
    EXPECT_NEAR(out[0], kPi - std::atan(1.0f), 2e-4f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_NEAR(out[2], -(kPi - std::atan(1.0f)), 2e-4f);
    EXPECT_NEAR(out[3], std::atan2(-2.0f, 0.5f), 2e-4f);
}

TEST(Atan2x4, FollowsAtan2OverTheCircle)
{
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

TEST(MultiplyInPlace, MultipliesEveryElementUpToCount)
{
    std::vector<float> values = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<float> factors = {2, 2, 2, 2, 3, 3, 3, 3};
    MultiplyInPlace(factors.data(), 7, values.data());
    EXPECT_EQ(values, (std::vector<float>{2, 4, 6, 8, 15, 18, 21, 8}));
    MultiplyInPlace(factors.data(), 0, values.data());
    MultiplyInPlace(factors.data(), -3, values.data());
    EXPECT_EQ(values[0], 2.0f);
}

} // namespace
