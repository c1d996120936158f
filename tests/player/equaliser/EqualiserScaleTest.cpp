// The equaliser window's slider arithmetic: positions to gains and labels, gains
// to positions, hostile gains, and every position coming back from its gain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "equaliser/EqualiserScale.h"

namespace {

TEST(EqualiserScale, GainAndLabelOfAPosition)
{
    struct Case {
        int position;
        double gain;
        const char *label;
    };
    const Case cases[] = {
        {0, 3.98107, "12.0"},   {25, 1.99526, "6.0"},     {48, 1.05682, "0.5"},
        {49, 1.0, "0.0"},       {50, 1.0, "0.0"},         {51, 1.0, "0.0"},
        {75, 0.501187, "-6.0"}, {100, 0.251189, "-12.0"},
    };
    for (const Case &c : cases) {
        const double gain = EqGainFromSlider(c.position);
        EXPECT_NEAR(gain, c.gain, 5e-6) << c.position;
        EXPECT_EQ(EqLabelText(gain), c.label) << c.position;
    }
    // The centre holds exactly 0 dB, and the gain is the float exponential.
    EXPECT_EQ(EqGainFromSlider(49), 1.0);
    EXPECT_EQ(EqGainFromSlider(51), 1.0);
    EXPECT_EQ(EqGainFromSlider(25), static_cast<double>(std::exp(6.0f * 0.115129254758358f)));
}

TEST(EqualiserScale, PositionAndLabelOfAStoredGain)
{
    struct Case {
        double gain;
        int position;
        const char *label;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {2.0, 25, "6.0"},
        {1.0, 50, "0.0"},
        {0.0, 100, "-400.0"},
        {1e-21, 100, "-400.0"},
        {5.623413, 12, "15.0"}, // beyond the top folds back
        {1.05682, 48, "0.5"},
        // What a preferences file can hold: not a number counts as 0, beyond
        // the float range as its limit.
        {nan, 100, "-400.0"},
        {-1.0, 100, "-400.0"},
        {-inf, 100, "-400.0"},
        {inf, 100, "770.6"},
        {1e300, 100, "770.6"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EqSliderFromGain(c.gain), c.position) << c.gain;
        EXPECT_EQ(EqLabelText(c.gain), c.label) << c.gain;
    }
}

TEST(EqualiserScale, EveryPositionComesBackFromItsGainAndFromTheFile)
{
    for (int p = 0; p <= kEqSliderMax; ++p) {
        const int shown = p >= 49 && p <= 51 ? kEqSliderCentre : p;
        const double gain = EqGainFromSlider(p);
        EXPECT_EQ(EqSliderFromGain(gain), shown) << p;
        // The preferences file keeps reals as "%g".
        char stored[32];
        std::snprintf(stored, sizeof stored, "%g", gain);
        EXPECT_EQ(EqSliderFromGain(std::atof(stored)), shown) << p << " stored as " << stored;
    }
}

} // namespace
