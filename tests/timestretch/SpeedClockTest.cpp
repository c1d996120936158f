// The speed clock on a wall time the test moves by hand, and the release of parked clocks
// when the plug-in's class is disposed of.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "SpeedClock.h"
#include "engine/TarvexPlugin.h"

// The plug-in file's table, linked in for its class.
extern "C" const TarvexComponentRow TarvexComponentInterface[];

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

// A ratio that waits for a value: the clock runs on at the old rate until it reaches the
// value, then at the new one, without a jump. Read at wall times before, at and after it.
TEST_F(SpeedClockTest, AWaitingRatioTakesOverWhereTheClockReachesItsValue)
{
    const struct {
        const char *what;
        int64_t atValue;
        double readAfter;  // seconds after the call
        int64_t expected;  // clock value then, from 0 at 1.0
        double stretchNow; // ratio in force then
    } cases[] = {
        {"before the value", 45000, 0.25, 22500, 1.0},
        {"at the value", 45000, 0.5, 45000, 2.0},
        {"after the value", 45000, 1.5, 45000 + 45000, 2.0},
        {"long after", 45000, 10.5, 45000 + 10 * 45000, 2.0},
        {"a value already passed", -5000, 1.0, 45000, 2.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SpeedClock fresh{1.0, [this] { return time.now(); }};
        fresh.Start(0);
        fresh.setStretchAt(2.0, c.atValue);
        time.advance(c.readAfter);
        EXPECT_NEAR(fresh.GetCurrent(), c.expected, 1);
        EXPECT_EQ(fresh.stretch(), c.stretchNow);
    }
}

// The steps of a ramp wait in order; read rarely, the clock still integrates each rate
// over its own stretch of values.
TEST_F(SpeedClockTest, WaitingRatiosOfARampTakeOverInOrderBetweenReads)
{
    clock.Start(0);
    clock.setStretchAt(2.0, 9000);   // 0.1 s at 1.0
    clock.setStretchAt(0.5, 18000);  // 0.2 s at 2.0
    clock.setStretchAt(1.0, 198000); // 1.0 s at 0.5
    time.advance(0.1 + 0.2 + 1.0 + 0.5);
    EXPECT_NEAR(clock.GetCurrent(), 198000 + 45000, 1);
    EXPECT_EQ(clock.stretch(), 1.0);
}

TEST_F(SpeedClockTest, SettingsFromOutsideEndTheWaiting)
{
    const struct {
        const char *what;
        void (*act)(SpeedClock &);
        int64_t valueAfterOneSecond; // from the value at the act
        double stretch;
    } cases[] = {
        {"a ratio now drops them", [](SpeedClock &c) { c.setStretch(0.5); }, 180000, 0.5},
        {"an adjust takes the last now", [](SpeedClock &c) { c.Adjust(c.GetCurrent()); }, 22500,
         4.0},
        {"a start takes the last now", [](SpeedClock &c) { c.Start(c.GetCurrent()); }, 22500, 4.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SpeedClock fresh{1.0, [this] { return time.now(); }};
        fresh.Start(0);
        fresh.setStretchAt(2.0, 900000);
        fresh.setStretchAt(4.0, 1800000);
        time.advance(1.0);
        c.act(fresh);
        const int64_t at = fresh.GetCurrent();
        EXPECT_EQ(fresh.stretch(), c.stretch);
        time.advance(1.0);
        EXPECT_NEAR(fresh.GetCurrent() - at, c.valueAfterOneSecond, 1);
    }
}

TEST_F(SpeedClockTest, AWaitingRatioWaitsWhilePausedAndIgnoresBadRatios)
{
    clock.Start(0);
    clock.SetSpeed(0);
    clock.setStretchAt(2.0, 100);
    clock.setStretchAt(std::numeric_limits<double>::quiet_NaN(), 0);
    time.advance(5.0);
    EXPECT_EQ(clock.GetCurrent(), 0);
    EXPECT_EQ(clock.stretch(), 1.0);
    clock.SetSpeed(SpeedClock::kNormalSpeed);
    time.advance(1.0);
    EXPECT_NEAR(clock.GetCurrent(), 100 + (90000 - 100) / 2, 1);
}

TEST_F(SpeedClockTest, WithNoRoomTheOldestWaitingRatioTakesOverNow)
{
    clock.Start(0);
    clock.setStretchAt(2.0, 1000000);
    for (int i = 1; i < SpeedClock::kMaxWaiting; ++i)
        clock.setStretchAt(1.0, 2000000 + i);
    EXPECT_EQ(clock.stretch(), 1.0);
    clock.setStretchAt(1.0, 3000000);
    EXPECT_EQ(clock.stretch(), 2.0);
    time.advance(1.0);
    EXPECT_NEAR(clock.GetCurrent(), 45000, 1);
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

// A reused clock starts a new life: its old value, pause and waiting ratios are gone.
TEST_F(SpeedClockTest, RestartBeginsAfreshAtTheRatioAndValue)
{
    clock.Start(0);
    clock.setStretchAt(4.0, 500000);
    clock.Exit();
    clock.Restart(2.0, 90000);
    EXPECT_EQ(clock.GetCurrent(), 90000);
    EXPECT_EQ(clock.speed(), SpeedClock::kNormalSpeed);
    time.advance(1.0);
    EXPECT_EQ(clock.GetCurrent(), 135000);
    time.advance(100.0); // far past the dropped waiting value
    EXPECT_EQ(clock.stretch(), 2.0);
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

// A parked clock comes back, started afresh, only for the engine that may still read it.
TEST(ParkedSpeedClocks, ComeBackForTheirOwnEngineOnly)
{
    int engineA = 0;
    int engineB = 0;
    std::unique_ptr<SpeedClock> a = SpeedClock::Unpark(&engineA, 1.0, 0);
    ASSERT_NE(a, nullptr);
    SpeedClock *parked = a.get();
    SpeedClock::Park(&engineA, std::move(a));

    std::unique_ptr<SpeedClock> b = SpeedClock::Unpark(&engineB, 1.0, 0);
    EXPECT_NE(b.get(), parked);
    std::unique_ptr<SpeedClock> again = SpeedClock::Unpark(&engineA, 2.0, 1000);
    EXPECT_EQ(again.get(), parked);
    EXPECT_EQ(again->stretch(), 2.0);
    EXPECT_GE(again->GetCurrent(), 1000);
    EXPECT_LT(again->GetCurrent(), 1000 + 90000 * 60);

    SpeedClock::Park(&engineA, std::move(again));
    SpeedClock::Park(&engineB, std::move(b));
    SpeedClock::ReleaseParked(&engineA);
    SpeedClock::ReleaseParked(&engineB);
}

// The engine disposes of the plug-in's class at its exit, once nothing reads its clocks:
// the clocks parked for that engine are freed then, those parked for another stay.
TEST(ParkedSpeedClocks, AreFreedWhenTheirEngineDisposesOfTheClass)
{
    // Fake engines: the class only keeps the address.
    int engineA = 0;
    int engineB = 0;
    auto *a = reinterpret_cast<TarvexEngine *>(&engineA);
    auto *b = reinterpret_cast<TarvexEngine *>(&engineB);
    // Each clock holds a copy of the token in its time source: the count says how many
    // clocks are alive.
    auto token = std::make_shared<int>(0);
    auto clock = [](const std::shared_ptr<int> &t) {
        return std::make_unique<SpeedClock>(1.0, [t] { return SpeedClock::WallTime{0, 0}; });
    };
    SpeedClock::Park(a, clock(token));
    SpeedClock::Park(a, clock(token));
    SpeedClock::Park(b, clock(token));
    ASSERT_EQ(token.use_count(), 4);

    const TarvexComponentRow &row = TarvexComponentInterface[0];
    auto *cls = static_cast<TarvexProcessorClass *>(row.init(a, nullptr));
    ASSERT_NE(cls, nullptr);
    cls->dispose(cls);
    EXPECT_EQ(token.use_count(), 2);

    SpeedClock::ReleaseParked(b);
    EXPECT_EQ(token.use_count(), 1);
}

TEST(SpeedClockWallTime, RunsOnTheEngineClockWithoutASource)
{
    SpeedClock clock(1.0);
    clock.Start(1000);
    EXPECT_GE(clock.GetCurrent(), 1000);
}

} // namespace
