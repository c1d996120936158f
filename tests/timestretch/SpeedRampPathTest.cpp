// A tone through the whole player path while the speed changes (tests/support's
// SpeedChangePlayback): the WAV must hold it without a gap and without a jump of its phase,
// where the audio output would have filled or dropped sound to catch up with the clock.
// Playback runs in real time, about 9 s for both cases.
//
// The output also drops sound that reaches it too late, which a loaded machine causes now
// and then, mostly while playback starts: the phase is read from the first change on. A
// play that shows a gap or a jump fails, unless the engine logged that its output dropped
// late sound after the first change; only such a play is played again. A clock out of step
// with the sound makes the output drop late sound at every play, so a case whose every
// play was spoiled that way fails too.
#include <gtest/gtest.h>

#include <cstdio>

#include "../support/SpeedChangePlayback.h"
#include "ContinuityMeasure.h"

namespace {

using namespace SpeedChangePlayback;

constexpr int kPlays = 3;

TEST(SpeedChangePath, TheToneRunsOnWithoutGapOrPhaseJump)
{
    const struct {
        const char *what;
        Change change;
    } cases[] = {{"the panel's ramp to 60 % and back", Change::Ramp},
                 {"one step to 60 % and one back", Change::Jump}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Played p;
        size_t gap = 0;
        double jump = 0.0;
        int spoiled = 0;
        for (int play = 1; play <= kPlays; ++play) {
            // The engine's debug log, printed while it is watched, tells nothing more.
            ::testing::internal::CaptureStdout();
            p = SpeedChangePlayback::play(c.change, true);
            ::testing::internal::GetCapturedStdout();
            if (p.rate != 48000)
                break;
            gap = Measure::longestZeroRun(p.left.data(), p.left.size());
            const size_t from = p.framesBeforeChange;
            jump = Measure::largestPhaseJump(p.left.data() + from, p.left.size() - from, p.rate,
                                             kToneHz);
            std::printf("%s, play %d: longest gap %zu frames, largest phase jump %.3f rad "
                        "after %zu frames; %s\n",
                        c.what, play, gap, jump, from,
                        p.lateDrop.empty() ? "no late drop logged" : p.lateDrop.c_str());
            const bool clean = gap <= static_cast<size_t>(p.rate * 5 / 1000) && jump < 0.3;
            if (clean || p.lateDrop.empty())
                break;
            ++spoiled;
        }
        EXPECT_LT(spoiled, kPlays) << "every play, the output dropped sound that reached it late "
                                      "after the first change";
        EXPECT_TRUE(p.started) << "playback did not start";
        ASSERT_EQ(p.rate, 48000) << "no WAV written";
        EXPECT_NEAR(p.slowestReadBack, kSlowFactor, 0.01);
        // The mark lies inside the sound, with the changes' part after it.
        EXPECT_GT(p.framesBeforeChange, 0u);
        EXPECT_LT(p.framesBeforeChange, p.left.size() / 2);
        EXPECT_LE(gap, static_cast<size_t>(p.rate * 5 / 1000)) << "a gap of " << gap << " frames";
        EXPECT_LT(jump, 0.3);
    }
}

} // namespace
