// Loops at the end of a disc's title, on the real engine through the controller, ticked
// as the control panel ticks them: a loop over the whole title repeats instead of the disc
// going on to its menu, and a loop ending before the title's end restarts at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "../../support/WaitUntil.h"
#include "engine/Tarvex.h"
#include "media/MediaController.h"
#include "panel/ControlPanelRules.h"
#include "../TempovoxCheck.h"

namespace {

using namespace std::chrono_literals;

void throwingFatal(const char *text)
{
    throw std::runtime_error(text);
}

class TitleEndLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "none", 1);
        setenv(TARVEX_VIDEO_DRIVER_VARIABLE, "none", 1);
        MediaController::SetFatalErrorHandler(throwingFatal);
        mc = std::make_unique<MediaController>(VideoSurface{});
        const std::string title = std::string("dvd:/") + LYR_CHAPTER_DISC + "/1";
        ASSERT_TRUE(mc->Open(title.c_str(), true));
        ASSERT_TRUE(mc->Play());
        ASSERT_TRUE(waitUntil([&] { return position() > 300 && duration() > 0; }, 20s));
        mc->loopMode = true;
    }
    void TearDown() override
    {
        mc.reset();
        MediaController::SetFatalErrorHandler(nullptr);
    }

    int position()
    {
        int ms = 0;
        return mc->GetPosition(&ms) ? ms : -1;
    }
    int duration()
    {
        int ms = 0;
        return mc->GetDuration(&ms) ? ms : -1;
    }
    LoopRange range(int start, int end)
    {
        LoopRange r;
        r.loopStart = start;
        r.loopEnd = end;
        r.duration = duration() / 1000;
        r.title = mc->CurrentTitle();
        r.chapter = -1;
        r.minLoopLength = 2;
        return r;
    }

    // The control panel's 100 ms tick, until the loop restarts or `limit` passes. Notes
    // the furthest position played and whether playback left the title.
    bool tickUntilRestart(const LoopRange &r, std::chrono::seconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(100ms);
            if (mc->CurrentTitle() != r.title)
                leftTitle = true;
            LoopTick t;
            t.title = mc->CurrentTitle();
            t.chapter = mc->CurrentChapter();
            t.loopMode = mc->loopMode;
            t.seekInChapter = mc->SeekMode;
            t.haveRange = true;
            t.range = r;
            if (!mc->IsPlaying() || !mc->GetPosition(&t.positionMs) ||
                !mc->GetDuration(&t.durationMs))
                continue;
            furthest = std::max(furthest, t.positionMs);
            const LoopDecision d = DecideLoop(t);
            if (d.restart) {
                mc->loopStart = d.startMs;
                return mc->PlayFromTime(d.startMs, false);
            }
        }
        return false;
    }

    std::unique_ptr<MediaController> mc;
    int furthest = 0;
    bool leftTitle = false;
};

TEST_F(TitleEndLoop, AWholeTitleLoopRepeats)
{
    REQUIRE_TEMPOVOX();
    const LoopRange whole = range(0, duration() / 1000);
    ASSERT_EQ(whole.loopEnd, 30);
    for (int repeat = 1; repeat <= 3; ++repeat) {
        SCOPED_TRACE(repeat);
        // Each pass starts near the title's end; the loop is the whole title.
        ASSERT_TRUE(mc->PlayFromTime(26000, false));
        ASSERT_TRUE(waitUntil([&] { return position() >= 26000; }, 10s));
        furthest = 0;
        ASSERT_TRUE(tickUntilRestart(whole, 15s))
            << "no restart; furthest " << furthest << " ms, title " << mc->CurrentTitle();
        EXPECT_TRUE(waitUntil([&] { return position() >= 0 && position() < 5000; }, 10s))
            << "at " << position() << " ms";
        EXPECT_FALSE(leftTitle) << "playback left the title for the menu";
        EXPECT_EQ(mc->CurrentTitle(), whole.title);
    }
}

TEST_F(TitleEndLoop, ALoopEndingBeforeTheTitlesEndRestartsAtItsEnd)
{
    REQUIRE_TEMPOVOX();
    const LoopRange r = range(10, 25);
    ASSERT_TRUE(mc->PlayFromTime(22000, false));
    ASSERT_TRUE(waitUntil([&] { return position() >= 22000; }, 10s));
    furthest = 0;
    ASSERT_TRUE(tickUntilRestart(r, 15s)) << "no restart; furthest " << furthest << " ms";
    EXPECT_GE(furthest, 25000);
    EXPECT_LT(furthest, 26500) << "played on past the loop's end";
    EXPECT_TRUE(waitUntil([&] { return position() >= 10000 && position() < 14000; }, 10s))
        << "at " << position() << " ms";
    EXPECT_FALSE(leftTitle);
}

} // namespace
