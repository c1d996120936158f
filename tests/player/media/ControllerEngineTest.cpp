// The media controller and processor handles on the real engine, with
// headless outputs. The controller cannot come up without the time-stretch
// component; those tests need it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "../../support/HeadlessEngine.h"
#include "../../support/WaitUntil.h"
#include "media/MediaController.h"
#include "media/ProcessorHandle.h"
#include "../TempovoxCheck.h"

namespace {

// Polls until the condition holds or a few seconds pass.
bool waitFor(const std::function<bool()> &condition, int seconds = 5)
{
    // The seconds count becomes a std::chrono::seconds duration; the end-of-stream tests pass 8
    // instead of the default 5.
    return waitUntil(condition, std::chrono::seconds(seconds));
}

// Installed in SetUp as the controller's fatal-error handler, so a fatal error becomes a
// std::runtime_error that gtest reports as a failure.
void throwingFatal(const char *text)
{
    throw std::runtime_error(text);
}

// Jobs the listener thread hands to "the GUI thread", run by the test.
class JobQueue {
public:
    void post(std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_jobs.push_back(std::move(job));
    }
    // The oldest job is taken under the lock but run after it is released, so a job that posts
    // another job does not block on the mutex; false on an empty queue lets waitFor keep polling.
    bool runOne()
    {
        std::function<void()> job;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_jobs.empty())
                return false;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
        return true;
    }

private:
    std::mutex m_lock;
    std::deque<std::function<void()>> m_jobs;
};

class RealController : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both drivers set to "none" give headless outputs; the final 1 overwrites any value
        // already in the environment.
        setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "none", 1);
        setenv(TARVEX_VIDEO_DRIVER_VARIABLE, "none", 1);
        MediaController::SetFatalErrorHandler(throwingFatal);
    }
    void TearDown() override
    {
        // The controller is destroyed while the throwing handler is still installed, and the
        // handler is cleared only afterwards so no later test inherits it.
        controller.reset();
        MediaController::SetFatalErrorHandler(nullptr);
    }

    MediaController &make()
    {
        controller = std::make_unique<MediaController>(VideoSurface{});
        // Jobs the controller sends to its main thread wait in the queue and run only when a test
        // calls jobs.runOne, so the test itself plays the GUI thread.
        controller->SetMainThreadDispatcher(
            [this](std::function<void()> job) { jobs.post(std::move(job)); });
        return *controller;
    }

    // Needs make() to have run; the value stays 0 if the engine does not write ms.
    int position()
    {
        int ms = 0;
        TarvexGetPosition(controller->Instance(), &ms);
        return ms;
    }

    std::unique_ptr<MediaController> controller;
    JobQueue jobs;
};

TEST_F(RealController, PlaysAVobAndStopsAndCloses)
{
    REQUIRE_TEMPOVOX();
    MediaController &c = make();
    ASSERT_TRUE(c.Open(LYR_SAMPLE_VOB, false));
    EXPECT_TRUE(c.isOpen);
    EXPECT_TRUE(c.Play());
    EXPECT_EQ(c.GetStatus(), TarvexStatusPlaying);
    // Waiting past 300 ms shows the clock advancing, not only the status changing.
    EXPECT_TRUE(waitFor([&] { return position() > 300; }));
    TarvexStopPlayback(c.Instance());
    EXPECT_EQ(c.GetStatus(), TarvexStatusStopped);
    c.Close();
    EXPECT_FALSE(c.isOpen);
    EXPECT_EQ(c.GetTitleText(), LYR_SAMPLE_VOB);
}

TEST_F(RealController, CloseAndEjectRebuildsThePlayerAtTheNextOpen)
{
    REQUIRE_TEMPOVOX();
    MediaController &c = make();
    ASSERT_TRUE(c.Open(LYR_SAMPLE_VOB, false));
    c.Play();
    c.CloseAndEject(false);
    // CloseAndEject drops both the instance and the audio processor, so the next Open must build
    // them again.
    EXPECT_EQ(c.Instance(), nullptr);
    EXPECT_EQ(c.audioProcessor, nullptr);
    ASSERT_TRUE(c.Open(LYR_SAMPLE_VOB, false));
    ASSERT_NE(c.Instance(), nullptr);
    ASSERT_NE(c.audioProcessor, nullptr);
    EXPECT_TRUE(c.PlayFromTime(1000, true));
    EXPECT_TRUE(waitFor([&] { return position() > 1200; }));
}

TEST_F(RealController, TheEndOfAFileStopsThroughTheGuiThread)
{
    REQUIRE_TEMPOVOX();
    MediaController &c = make();
    ASSERT_TRUE(c.Open(LYR_SAMPLE_VOB, false));
    int length = 0;
    ASSERT_NE(TarvexGetDuration(c.Instance(), &length), 0);
    // Starting 600 ms before the end, or at 0 for a file of 800 ms or less, reaches the end within
    // the wait; a 5000 ms file starts at 4400.
    ASSERT_TRUE(c.PlayFromTime(length > 800 ? length - 600 : 0, true));
    // The end of stream arrives as a posted job, and running it here is what stops playback.
    ASSERT_TRUE(waitFor([&] { return jobs.runOne(); }, 8)) << "no end of stream seen";
    EXPECT_EQ(c.GetStatus(), TarvexStatusStopped);
}

TEST_F(RealController, TheEndOfAFileInLoopModeStartsTheLoopAgain)
{
    REQUIRE_TEMPOVOX();
    MediaController &c = make();
    ASSERT_TRUE(c.Open(LYR_SAMPLE_VOB, false));
    int length = 0;
    ASSERT_NE(TarvexGetDuration(c.Instance(), &length), 0);
    c.loopMode = true;
    c.loopStart = 1000;
    ASSERT_TRUE(c.PlayFromTime(length > 800 ? length - 600 : 0, true));
    ASSERT_TRUE(waitFor([&] { return jobs.runOne(); }, 8)) << "no end of stream seen";
    EXPECT_EQ(c.GetStatus(), TarvexStatusPlaying);
    // Landing in [1000, length - 600) means playback went back to the loop start rather than
    // running on from where it began.
    EXPECT_TRUE(waitFor([&] {
        int ms = position();
        return ms >= 1000 && ms < length - 600;
    }));
}

// A disc cannot be sought before its first block has been read: a start at a
// time right after the open plays from 0 at first, and the idle pass seeks
// the time asked once the engine shows a picture.
TEST_F(RealController, StartAtATimeRightAfterTheOpenLandsThere)
{
    REQUIRE_TEMPOVOX();
    MediaController &c = make();
    const std::string title = std::string("dvd:/") + LYR_CHAPTER_DISC + "/1";
    ASSERT_TRUE(c.Open(title.c_str(), true));
    ASSERT_TRUE(c.StartAtTime(25000));
    int at = -1;
    const bool landed = waitFor([&] {
        c.FollowStart(); // the idle pass
        at = position();
        // Accepts 24400 through 25600 ms, 600 ms either side of the time asked.
        return at >= 25000 - 600 && at <= 25000 + 600;
    });
    EXPECT_TRUE(landed) << "at " << at << " ms";
    EXPECT_EQ(c.GetStatus(), TarvexStatusPlaying);
}

TEST_F(RealController, AnAudioOffsetChangedWhilePlayingReachesTheEngineAtOnce)
{
    REQUIRE_TEMPOVOX();
    MediaController &c = make();
    ASSERT_TRUE(c.Open(LYR_SAMPLE_VOB, false));
    c.Play();
    ASSERT_TRUE(waitFor([&] { return position() > 300; }));
    for (int ms : {500, -320, 0}) {
        const int before = position();
        c.SetAudioOffset(ms);
        // The engine value is the millisecond offset times 90: 500 becomes 45000 and -320 becomes
        // -28800.
        EXPECT_EQ(TarvexGetValueForKey(c.Instance(), TarvexKeyAvOffset), ms * 90);
        // Neither a pause nor a seek: playback goes on from where it was.
        EXPECT_EQ(c.GetStatus(), TarvexStatusPlaying);
        EXPECT_GE(position(), before);
    }
}

TEST_F(RealController, SettingsReachTheTimeStretchComponent)
{
    REQUIRE_TEMPOVOX();
    MediaController &c = make();
    // No file is open: the audio processor already exists after construction, which is why these
    // tests need the time-stretch component.
    c.SetTimeStretch(1.5, false);
    c.SetPitch(-2.0);
    EXPECT_DOUBLE_EQ(c.audioProcessor->DoubleParameter("dTCValue"), 1.5);
    EXPECT_DOUBLE_EQ(c.audioProcessor->DoubleParameter("dPCValue"), -2.0);
    EXPECT_EQ(c.audioProcessor->IntParameter("iEnableProcessing"), 1);
    c.SetPvocType(4);
    EXPECT_DOUBLE_EQ(c.audioProcessor->DoubleParameter("dTCValue"), 1.0);
    EXPECT_DOUBLE_EQ(c.audioProcessor->DoubleParameter("dPCValue"), 0.0);
}

// Processor handles need no time-stretch component: the deinterlacer will do.
TEST(ProcessorHandleOnTheEngine, SetsAndReadsBackByName)
{
    HeadlessEngine e;
    ASSERT_TRUE(e.engine && e.video && e.audio);
    // The engine and both headless ports come from HeadlessEngine.
    ProcessorHandle handle("Fieldmend", e.engine, e.video, e.audio, nullptr);
    const std::vector<std::string> names = handle.ParameterNames();
    for (const char *wanted :
         {"type", "active", "pd", "frm", "cf", "pff", "NoImgConv", "reduceFrameRate"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    handle.SetIntParameter(1, "active");
    handle.SetIntParameter(4, "type");
    EXPECT_EQ(handle.IntParameter("active"), 1);
    EXPECT_EQ(handle.IntParameter("type"), 4);
    handle.SetIntParameter(0, "active");
    EXPECT_EQ(handle.IntParameter("active"), 0);
    // The lookup is case-sensitive, so "Active" is not found.
    EXPECT_EQ(handle.FindParameter("Active"), nullptr); // exact names only
}

TEST(ProcessorHandleOnTheEngine, AComponentTheEngineLacksThrows)
{
    HeadlessEngine e;
    EXPECT_THROW(ProcessorHandle("NoSuchProcessor", e.engine, e.video, e.audio, nullptr),
                 std::runtime_error);
}

} // namespace
