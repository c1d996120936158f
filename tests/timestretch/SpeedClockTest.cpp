// The speed clock on a wall time the test moves by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SpeedClock.h"

namespace {

struct ManualTime {
    int64_t us = 1000 * 1000000LL + 250000; // any start; not a whole second

    SpeedClock::WallTime now() const
    {
        return {static_cast<int32_t>(us / 1000000), static_cast<int32_t>(us % 1000000)};
    }
    void advance(double seconds)
    {
        us += static_cast<int64_t>(std::llround(seconds * 1e6));
    }
};

struct SpeedClockTest : ::testing::Test {
    ManualTime time;
    SpeedClock clock{1.0, [this] { return time.now(); }};
};

TEST_F(SpeedClockTest, ReadsZeroUntilStarted)
{
    EXPECT_EQ(clock.GetCurrent(), 0);
    time.advance(3.0);
    EXPECT_EQ(clock.GetCurrent(), 0);
    EXPECT_EQ(clock.speed(), 0);

    clock.Start(123456);
    EXPECT_EQ(clock.GetCurrent(), 123456);
    EXPECT_EQ(clock.speed(), SpeedClock::kNormalSpeed);
    time.advance(1.0);
    EXPECT_EQ(clock.GetCurrent(), 123456 + 90000);
}

TEST_F(SpeedClockTest, SpeedZeroFreezesAndNormalSpeedContinues)
{
    clock.Start(0);
    time.advance(0.5);
    EXPECT_EQ(clock.SetSpeed(0), 0);
    const int64_t frozen = clock.GetCurrent();
    EXPECT_EQ(frozen, 45000);
    time.advance(10.0);
    EXPECT_EQ(clock.GetCurrent(), frozen);

    clock.SetSpeed(SpeedClock::kNormalSpeed);
    EXPECT_EQ(clock.GetCurrent(), frozen);
    time.advance(2.0);
    EXPECT_EQ(clock.GetCurrent(), frozen + 180000);
}

TEST_F(SpeedClockTest, ContinuousAcrossAFactorChangeThenAtTheNewRate)
{
    clock.Start(90000);
    time.advance(1.0);
    const int64_t before = clock.GetCurrent();
    EXPECT_EQ(before, 180000);
    clock.setStretch(2.0);
    EXPECT_EQ(clock.GetCurrent(), before);
    time.advance(1.0);
    EXPECT_EQ(clock.GetCurrent(), before + 45000);
    time.advance(3.0);
    EXPECT_EQ(clock.GetCurrent(), before + 4 * 45000);
}

TEST_F(SpeedClockTest, TicksPerSecondFollowTheRatio)
{
    const struct {
        double ratio;
        int64_t ticks;
    } cases[] = {{1.0, 90000}, {2.0, 45000}, {4.0 / 3.0, 67500}, {0.5, 180000}, {4.0, 22500}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ratio);
        clock.setStretch(c.ratio);
        clock.Start(1000);
        time.advance(2.0);
        EXPECT_NEAR(clock.GetCurrent() - 1000, 2 * c.ticks, 1);
    }
}

TEST_F(SpeedClockTest, AdjustMovesTheValueAndKeepsTheSpeed)
{
    clock.setStretch(2.0);
    clock.Start(0);
    time.advance(1.0);
    clock.Adjust(900000);
    EXPECT_EQ(clock.GetCurrent(), 900000);
    time.advance(1.0);
    EXPECT_EQ(clock.GetCurrent(), 900000 + 45000);
    EXPECT_EQ(clock.speed(), SpeedClock::kNormalSpeed);
}

TEST_F(SpeedClockTest, ElapsedTimeCrossesSecondBoundaries)
{
    time.us = 7 * 1000000LL + 900000;
    clock.Start(0);
    time.us = 8 * 1000000LL + 100000; // 0.2 s later, microseconds went down
    EXPECT_EQ(clock.GetCurrent(), 18000);
}

TEST_F(SpeedClockTest, RatiosThatAreNotPositiveNumbersAreIgnored)
{
    clock.setStretch(2.0);
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        clock.setStretch(bad);
        EXPECT_EQ(clock.stretch(), 2.0);
    }
    clock.Start(0);
    time.advance(1.0);
    EXPECT_EQ(clock.GetCurrent(), 45000);
}

TEST_F(SpeedClockTest, ExitFreezesTheClock)
{
    clock.Start(5000);
    time.advance(1.0);
    clock.Exit();
    time.advance(5.0);
    EXPECT_EQ(clock.GetCurrent(), 95000);
}

// What the engine's clock sees: version 3 last, priority 10, slots that reach the clock.
TEST_F(SpeedClockTest, ProviderRecordReachesTheClock)
{
    TarvexClockProvider *p = clock.provider();
    EXPECT_EQ(p->interface_version, 3);
    EXPECT_EQ(p->get_priority(p), 10);
    EXPECT_EQ(SpeedClock::fromProvider(p), &clock);

    p->start(p, 42);
    EXPECT_EQ(p->get_current(p), 42);
    EXPECT_EQ(p->set_fine_speed(p, 0), 0);
    time.advance(1.0);
    EXPECT_EQ(p->get_current(p), 42);
    p->set_fine_speed(p, SpeedClock::kNormalSpeed / 2);
    time.advance(1.0);
    EXPECT_EQ(p->get_current(p), 42 + 45000);
    p->adjust(p, 7);
    EXPECT_EQ(p->get_current(p), 7);
    p->exit(p);
    time.advance(1.0);
    EXPECT_EQ(p->get_current(p), 7);
}

TEST(SpeedClockWallTime, RunsOnTheEngineClockWithoutASource)
{
    SpeedClock clock(1.0);
    clock.Start(1000);
    EXPECT_GE(clock.GetCurrent(), 1000);
}

} // namespace
