// A tone through the whole player path while the speed changes (tests/support's
// SpeedChangePlayback): the WAV must hold it without a gap and without a jump of its phase,
// where the audio output would have filled or dropped sound to catch up with the clock.
// Playback runs in real time, about 9 s for both cases.
#include <gtest/gtest.h>

#include <cstdio>

#include "../support/SpeedChangePlayback.h"
#include "ContinuityMeasure.h"

namespace {

using namespace SpeedChangePlayback;

TEST(SpeedChangePath, TheToneRunsOnWithoutGapOrPhaseJump)
{
    const struct {
        const char *what;
        Change change;
    } cases[] = {{"the panel's ramp to 60 % and back", Change::Ramp},
                 {"one step to 60 % and one back", Change::Jump}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Played p = play(c.change);
        EXPECT_TRUE(p.started) << "playback did not start";
        ASSERT_EQ(p.rate, 48000) << "no WAV written";
        EXPECT_NEAR(p.slowestReadBack, kSlowFactor, 0.01);
        const size_t gap = Measure::longestZeroRun(p.left.data(), p.left.size());
        const double jump =
            Measure::largestPhaseJump(p.left.data(), p.left.size(), p.rate, kToneHz);
        std::printf("%s: longest gap %zu frames, largest phase jump %.3f rad\n", c.what, gap, jump);
        EXPECT_LE(gap, static_cast<size_t>(p.rate * 5 / 1000)) << "a gap of " << gap << " frames";
        EXPECT_LT(jump, 0.3);
    }
}

} // namespace
