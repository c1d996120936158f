// The slider scale's four mappings, their ends, dead zones and round trips.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "panel/SliderScale.h"

namespace {

// Tests check how a slider scale maps an integer position to a value and back, for the split
// logarithmic, split linear, reversed split linear and reciprocal kinds and for a kind outside
// these. Each case builds a scale from a step count, a low and a high value, a kind and a last
// argument. It then checks the exact ends, the dead zone around the centre that snaps to 1.0, and
// that positions survive a round trip. It also checks what happens to values beyond the ends and
// to infinities and not-a-number.
const SliderScale kSpeed(1500, 0.5, 4.0, SplitLogarithmic, 2);

struct ValueCase {
    int position;
    double value;
};

TEST(SliderScale, SpeedScaleValues)
{
    // Position 0 gives the high end, 4.0. Positions 748 to 752 all give exactly 1.0, a dead zone
    // of two steps either side of the centre 750, matching the last constructor argument.
    const ValueCase cases[] = {
        {0, 4.0},
        {1500, 0.5},
        {748, 1.0},
        {750, 1.0},
        {752, 1.0},
        {747, 1.0018550531936277},
        {753, 0.9990737618699097},
        {593, 1.3327798578302039},
        {592, 1.3352522353618745},
    };
    for (const ValueCase &c : cases)
        EXPECT_EQ(kSpeed.ValueFromPosition(c.position), c.value) << c.position;
}

TEST(SliderScale, SpeedScalePositions)
{
    EXPECT_EQ(kSpeed.CentrePosition(), 750);
    // 4/3 lies between position 593 (1.33278) and 592 (1.33525), nearer 593, so the search picks
    // that step.
    EXPECT_EQ(kSpeed.PositionFromValue(4.0 / 3.0), 593);
    EXPECT_EQ(kSpeed.PositionFromValue(4.0), 0);
    EXPECT_EQ(kSpeed.PositionFromValue(0.5), 1500);
    // Values beyond either end clamp to that end, unlike the reciprocal scale below.
    EXPECT_EQ(kSpeed.PositionFromValue(8.0), 0);
    EXPECT_EQ(kSpeed.PositionFromValue(0.25), 1500);
}

TEST(SliderScale, SpeedScaleRoundTripOutsideTheDeadZone)
{
    for (int p = 0; p <= 1500; ++p) {
        const double v = kSpeed.ValueFromPosition(p);
        // Every position in the dead zone yields 1.0, which maps back to the centre, so only these
        // positions fail an exact round trip.
        if (p >= 748 && p <= 752)
            EXPECT_EQ(kSpeed.PositionFromValue(v), 750) << p;
        else
            EXPECT_EQ(kSpeed.PositionFromValue(v), p) << p;
    }
}

TEST(SliderScale, SplitLinearRoundTripAndEnds)
{
    // The centre sits at ceil(0.5 / 1.5 * 900) = 300.
    const SliderScale linear(900, 0.5, 2.0, SplitLinear, 3);
    EXPECT_EQ(linear.ValueFromPosition(0), 0.5);
    EXPECT_EQ(linear.ValueFromPosition(900), 2.0);
    EXPECT_EQ(linear.CentrePosition(), 300);
    for (int p = 297; p <= 303; ++p)
        EXPECT_EQ(linear.ValueFromPosition(p), 1.0) << p;
    // A third of the way up the upper half (its quotient is single precision).
    EXPECT_NEAR(linear.ValueFromPosition(502), 4.0 / 3.0, 1e-7);
    EXPECT_NEAR(linear.ValueFromPosition(99), 2.0 / 3.0, 1e-7);
    for (int p = 0; p <= 900; ++p) {
        if (p >= 297 && p <= 303)
            continue;
        EXPECT_EQ(linear.PositionFromValue(linear.ValueFromPosition(p)), p) << p;
    }
    EXPECT_EQ(linear.PositionFromValue(5.0), 900);
    EXPECT_EQ(linear.PositionFromValue(0.0), 0);
}

TEST(SliderScale, ReversedSplitLinearReadsFromTheOtherEnd)
{
    const SliderScale forward(900, 0.5, 2.0, SplitLinear, 3);
    const SliderScale reversed(900, 0.5, 2.0, ReversedSplitLinear, 3);
    // Sampling every seventh position is enough to show the reversed scale mirrors both
    // directions.
    for (int p = 0; p <= 900; p += 7) {
        EXPECT_EQ(reversed.ValueFromPosition(p), forward.ValueFromPosition(900 - p)) << p;
        const double v = forward.ValueFromPosition(p);
        EXPECT_EQ(reversed.PositionFromValue(v), 900 - forward.PositionFromValue(v)) << p;
    }
    EXPECT_EQ(reversed.ValueFromPosition(0), 2.0);
    EXPECT_EQ(reversed.ValueFromPosition(900), 0.5);
}

TEST(SliderScale, Reciprocal)
{
    const SliderScale reciprocal(1000, 0.5, 4.0, Reciprocal, 0);
    EXPECT_DOUBLE_EQ(reciprocal.ValueFromPosition(0), 4.0);
    EXPECT_DOUBLE_EQ(reciprocal.ValueFromPosition(1000), 0.5);
    // Reciprocals are interpolated: 1/4 = 0.25 and 1/0.5 = 2 average to 1.125, and 1/1.125 =
    // 100/112.5. Likewise 0.25 has reciprocal 4, and (4 − 0.25) / 1.75 × 1000 ≈ 2142.9 truncates
    // to 2142.
    EXPECT_DOUBLE_EQ(reciprocal.ValueFromPosition(500), 100.0 / 112.5);
    EXPECT_EQ(reciprocal.PositionFromValue(4.0), 0);
    EXPECT_EQ(reciprocal.PositionFromValue(0.5), 1000);
    // Not clamped: a value beyond an end lies beyond the slider.
    EXPECT_EQ(reciprocal.PositionFromValue(0.25), 2142);
}

TEST(SliderScale, AnUnknownKindIsNeutral)
{
    // Kind 7 matches none of the named kinds.
    const SliderScale odd(1500, 0.5, 4.0, 7, 2);
    for (int p : {0, 1, 750, 1500})
        EXPECT_EQ(odd.ValueFromPosition(p), 1.0);
    for (double v : {0.5, 1.0, 2.0, 100.0})
        EXPECT_EQ(odd.PositionFromValue(v), 0);
}

// Values whose position would not fit an int saturate; not-a-number gives 0.
TEST(SliderScale, InfinitiesAndNotANumberSaturate)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(kSpeed.PositionFromValue(inf), 0);
    EXPECT_EQ(kSpeed.PositionFromValue(0.0), 1500);
    EXPECT_EQ(kSpeed.PositionFromValue(nan), 0);

    const SliderScale reciprocal(1000, 0.5, 4.0, Reciprocal, 0);
    // The sign of zero matters here: 1/0.0 is +infinity and 1/−0.0 is −infinity, so each saturates
    // to its own end of int.
    EXPECT_EQ(reciprocal.PositionFromValue(0.0), INT_MAX);
    EXPECT_EQ(reciprocal.PositionFromValue(-0.0), INT_MIN);
    EXPECT_EQ(reciprocal.PositionFromValue(1e-300), INT_MAX);
    EXPECT_EQ(reciprocal.PositionFromValue(nan), 0);

    const SliderScale linear(900, 0.5, 2.0, SplitLinear, 3);
    EXPECT_EQ(linear.PositionFromValue(nan), 0);
    EXPECT_EQ(linear.PositionFromValue(inf), 900);
    EXPECT_EQ(linear.PositionFromValue(-inf), 0);
}

} // namespace
