// The control panel on an X display over the stand-in engine, which records
// every call: what the panel's controls ask of the engine, and what the
// panel's timer does when a loop restart fails.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "../GuiTestSupport.h"
#include "../media/FakePlayingDisc.h"
#include "../media/FakeTarvex.h"
#include "data/DataFolder.h"
#include "loops/LoopFrame.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"
#include "media/MediaMrl.h"
#include "panel/ControlFrame.h"
#include "FixedLoop.h"
#include "panel/LoopRangeSource.h"

namespace {

// Runs during static initialisation, so the toolkit environment is registered before any test here
// runs.
const bool toolkitAdded = AddToolkitEnvironment("player_panel_rules_gui");

// The exact line the timer prints when a loop restart fails, trailing space included; both
// loop-restart tests compare captured stdout with it.
const char *const kFailedLine = "m_pMediaController->PlayFromTime() failed \n";

class PanelRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        openFakePlayingDisc(mc);
        // A fatal failure inside openFakePlayingDisc ends only that helper, so SetUp checks for it
        // and stops before building a panel over a controller that did not open.
        if (HasFatalFailure())
            return;
        e().info[TarvexInfoTitleNumber] = 1; // title 1, chapter 2, counted from 1
        e().info[TarvexInfoChapterNumber] = 2;
        // No main window: the panel stands alone.
        panel = new ControlFrame(nullptr, wxSize(640, 200), mc.get());
        // The tests tick by hand.
        panel->m_timer.Stop();
        // Shown and pumped for 50 ms so the controls are on screen before any event is sent.
        panel->Show();
        pumpFor(50);
        // The loop range is in seconds: 3 to 20 s of 600 s, in title 0, chapter 1, so the engine
        // sees the start as 3000 ms; pointing the panel at this FixedLoop lets the tests count its
        // refreshes.
        loop.range.loopStart = 3;
        loop.range.loopEnd = 20;
        loop.range.duration = 600;
        loop.range.title = 0;
        loop.range.chapter = 1;
        loop.range.minLoopLength = 1;
        panel->m_pLoopFrame = &loop;
    }
    void TearDown() override
    {
        // The panel was given mc's raw pointer, so it is deleted before the controller is reset.
        delete panel;
        mc.reset();
        // Cleared so no fatal error handler is left for the next test.
        MediaController::SetFatalErrorHandler(nullptr);
    }

    // The one fake engine every call goes to; its logs and counters are what the tests read.
    fake::Engine &e()
    {
        return fake::engine();
    }
    void click(wxWindow *button)
    {
        // Built with the button's id and object and processed synchronously, so the handler has
        // run by the time click returns.
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    void tick()
    {
        // A timer event for m_timer sent by hand; with the timer stopped in SetUp, these are the
        // only ticks.
        wxTimerEvent event(panel->m_timer);
        panel->GetEventHandler()->ProcessEvent(event);
    }

    std::unique_ptr<MediaController> mc;
    ControlFrame *panel = nullptr;
    FixedLoop loop;
};

// The engine is told minus half the slider position in ms: 1000 gives -500, -998 gives 499, 0
// gives 0; each event kind tried, whether drag, release, change, line or page step, sends one
// offset.
TEST_F(PanelRules, EveryMoveOfTheAudioOffsetSliderReachesTheEngineAtOnce)
{
    struct Move {
        wxEventType kind;
        int position;
        int offset; // ms the engine is told
    };
    const Move moves[] = {
        {wxEVT_SCROLL_THUMBTRACK, 1000, -500},  {wxEVT_SCROLL_THUMBTRACK, 400, -200},
        {wxEVT_SCROLL_THUMBRELEASE, 400, -200}, {wxEVT_SCROLL_CHANGED, -1000, 500},
        {wxEVT_SCROLL_LINEUP, -998, 499},       {wxEVT_SCROLL_PAGEDOWN, 0, 0},
    };
    wxSlider *slider = panel->m_pAudioOffsetSlider;
    // Log length before the moves; it must not grow, which shows the offset reaches the engine
    // with no stop or seek.
    const std::size_t logged = e().log.size();
    std::size_t told = e().appliedOffsets.size();
    for (const Move &m : moves) {
        slider->SetValue(m.position);
        wxScrollEvent event(m.kind, slider->GetId(), m.position, wxHORIZONTAL);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
        // ASSERT, so a missing write stops the loop before back() reads an earlier entry.
        ASSERT_EQ(e().appliedOffsets.size(), ++told) << "position " << m.position;
        EXPECT_EQ(e().appliedOffsets.back(), m.offset) << "position " << m.position;
        EXPECT_EQ(mc->audioOffset, m.offset);
    }
    // Told while playing, without a stop or a seek.
    EXPECT_EQ(e().log.size(), logged);
    EXPECT_EQ(e().status, TarvexStatusPlaying);
}

TEST_F(PanelRules, NextAndPrevButtonsPostTheirEvents)
{
    struct Case {
        // A pointer to member, so one loop can click either button on the fixture's panel.
        wxButton *ControlFrame::*button;
        int event;
    };
    const Case cases[] = {
        {&ControlFrame::m_pNextButton, kEventNextChapter},
        {&ControlFrame::m_pPrevButton, kEventPreviousChapter},
    };
    for (const Case &c : cases) {
        // Cleared first, so each click must post exactly its one event.
        e().postedEvents.clear();
        click(panel->*c.button);
        EXPECT_EQ(e().postedEvents, std::vector<int>{c.event});
    }
}

TEST_F(PanelRules, TheSeekStyleChoiceSetsTheStyleAndRefreshesTheLoopWindow)
{
    // 1 first, then 0, so both changes of mode are checked; SeekMode is true only for 1.
    for (int choice : {1, 0}) {
        const int refreshes = loop.refreshes;
        panel->m_pSeekChoice->SetSelection(choice);
        wxCommandEvent event(wxEVT_CHOICE, ID_SeekChoice);
        event.SetInt(choice);
        event.SetEventObject(panel->m_pSeekChoice);
        panel->m_pSeekChoice->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(mc->SeekMode, choice == 1);
        ASSERT_FALSE(e().seekStyleWrites.empty());
        EXPECT_EQ(e().seekStyleWrites.back(), choice);
        // Each change refreshes the loop window exactly once.
        EXPECT_EQ(loop.refreshes, refreshes + 1) << "choice " << choice;
    }
}

// A drag of the position slider while playing, event by event as the toolkit
// sends it: the ticks meanwhile leave the thumb and the time where the drag
// put them; the release seeks there, and the ticks follow the engine again.
TEST_F(PanelRules, TheTimerLeavesADraggedPositionAloneUntilTheRelease)
{
    wxSlider *slider = panel->m_pPositionSlider;
    const auto send = [&](wxEventType kind, int position) {
        slider->SetValue(position);
        wxScrollEvent event(kind, slider->GetId(), position, wxHORIZONTAL);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    };
    const auto shows = [&](int value, int seconds) {
        EXPECT_EQ(slider->GetValue(), value);
        EXPECT_EQ(panel->m_pTimeLabel->GetLabel().ToStdString(), PositionLabelText(seconds));
    };
    // 100 s on the 600 s scale the test assumes: 100 * 1000 / 600 = 166.67, shown as 166.
    e().position = 100000;
    tick();
    shows(166, 100);

    // Two thumb positions, so a second drag move is held as well as the first.
    for (int thumb : {500, 650}) {
        send(wxEVT_SCROLL_THUMBTRACK, thumb);
        for (int i = 0; i < 3; ++i) {
            e().position += 100; // playback goes on meanwhile
            tick();
            SCOPED_TRACE("tick " + std::to_string(i) + " with the thumb at " +
                         std::to_string(thumb));
            // The label follows the thumb, not the engine: 650 * 600 / 1000 = 390 s.
            shows(thumb, thumb * 600 / 1000);
        }
    }
    EXPECT_TRUE(e().startTimes.empty()) << "no seek before the release";
    // The release alone does not seek, and the tick after it still shows the thumb; only the
    // changed event seeks, to 390 s, sent as 390000 ms.
    send(wxEVT_SCROLL_THUMBRELEASE, 650);
    tick();
    shows(650, 390);
    send(wxEVT_SCROLL_CHANGED, 650);
    EXPECT_EQ(e().startTimes, std::vector<int>{390000});

    // 391 s gives 391 * 1000 / 600 = 651.67, so the slider shows 651, following the engine again.
    e().position = 391000;
    tick();
    shows(651, 391);
}

// The same with the pointer: pressed on the slider, dragged, held there over
// ticks of the timer, and let go.
TEST_F(PanelRules, ARealDragOfThePositionIsNotPulledBackBeforeTheRelease)
{
    wxSlider *slider = panel->m_pPositionSlider;
    e().position = 100000;
    tick();
    ASSERT_EQ(slider->GetValue(), 166);
    const wxRect r = slider->GetScreenRect();
    const int y = r.y + r.height / 2;
    wxUIActionSimulator sim;
    // Pressed at 30 % of the slider's width, then moved to 40, 50, 60 and 80 %.
    sim.MouseMove(r.x + r.width * 3 / 10, y);
    sim.MouseDown();
    for (int tenths : {4, 5, 6, 8})
        sim.MouseMove(r.x + r.width * tenths / 10, y);
    // The last move alone takes the thumb past 750.
    ASSERT_TRUE(pumpUntil([&] { return slider->GetValue() > 750; }, 5000)) << slider->GetValue();
    const int held = slider->GetValue();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("tick " + std::to_string(i));
        e().position += 100;
        tick();
        // Pumps so any pending pointer events reach the slider before the thumb is checked.
        pumpFor(50);
        EXPECT_EQ(slider->GetValue(), held);
        EXPECT_EQ(panel->m_pTimeLabel->GetLabel().ToStdString(),
                  PositionLabelText(held * 600 / 1000));
    }
    EXPECT_TRUE(e().startTimes.empty()) << "no seek before the release";
    sim.MouseUp();
    ASSERT_TRUE(pumpUntil([&] { return !e().startTimes.empty(); }, 5000));
    EXPECT_EQ(e().startTimes.size(), 1u);
    // One slider step is 0.6 s, so the seek may differ from the held position by up to 600 ms.
    EXPECT_NEAR(e().startTimes.back(), held * 600, 600);
}

TEST_F(PanelRules, StopInLoopModeGoesOnFromTheLoopStart)
{
    mc->loopMode = true;
    // 600 s in ms, so the 3 s loop start maps to slider 3000 * 1000 / 600000 = 5.
    panel->m_nDuration = 600000;
    click(panel->m_pStopButton);
    EXPECT_EQ(e().status, TarvexStatusStopped);
    EXPECT_EQ(panel->m_nResumePosition, 3000);
    EXPECT_EQ(panel->m_pPositionSlider->GetValue(), 5); // 3 s of 600 s
    EXPECT_EQ(panel->m_pTimeLabel->GetLabel(), PositionLabelText(3));
    // Cleared so only the start made by Play is compared.
    e().startTimes.clear();
    click(panel->m_pPlayButton);
    EXPECT_EQ(e().startTimes, std::vector<int>{3000});
    EXPECT_EQ(mc->loopStart, 3000);
}

TEST_F(PanelRules, AFailedLoopRestartSaysSoAndIsNotRetriedOnADisc)
{
    mc->loopMode = true;
    e().position = 21000; // past the loop's end
    // The next start fails once, so the restart at 3000 ms fails.
    e().failingStarts = 1;
    testing::internal::CaptureStdout();
    tick();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kFailedLine);
    // On a disc the single failed start is all; no second attempt is made.
    EXPECT_EQ(e().startTimes, std::vector<int>{3000});
    EXPECT_EQ(mc->loopStart, 3000);
}

// A VOB file: the panel asks its main window what plays, so the window is
// there too, on the same stand-in engine.
class VobPanelRules : public ::testing::Test {
protected:
    // Unlike PanelRules, the whole main window is built, and the panel and controller are the ones
    // it made.
    void SetUp() override
    {
        fake::reset();
        MediaController::SetFatalErrorHandler(throwingFatal);
        InitDataFolder();
        frame = new VideoFrame("Lyrandel");
        panel = frame->m_pControlFrame;
        mc = frame->m_pMediaController;
        panel->m_timer.Stop();
        // A file as the last media, so the panel treats what plays as a VOB file.
        frame->LastMediaType = kMediaFile;
        ASSERT_TRUE(mc->Open("/m/a.vob", false));
        // After Open the file is a 60 s one reported as playing; the loop covers 3 to 20 s of it.
        e().duration = 60000;
        e().status = TarvexStatusPlaying;
        loop.range.loopStart = 3;
        loop.range.loopEnd = 20;
        loop.range.duration = 60;
        loop.range.minLoopLength = 1;
        panel->m_pLoopFrame = &loop;
    }
    void TearDown() override
    {
        // Points the panel back at the window's own loop window, so nothing still refers to the
        // test's FixedLoop once the fixture is gone.
        panel->m_pLoopFrame = frame->m_pLoopFrame;
        frame->Destroy();
        // Destroy on a top-level window defers the deletion to idle time; the pump lets it happen
        // before the next test.
        pumpFor(100);
        MediaController::SetFatalErrorHandler(nullptr);
    }
    fake::Engine &e()
    {
        return fake::engine();
    }

    VideoFrame *frame = nullptr;
    ControlFrame *panel = nullptr;
    MediaController *mc = nullptr;
    FixedLoop loop;
};

TEST_F(VobPanelRules, AFailedLoopRestartSaysSoAndTriesOnceMoreFromAStop)
{
    mc->loopMode = true;
    e().position = 21000; // past the loop's end
    e().failingStarts = 1;
    const std::size_t logged = e().log.size();
    testing::internal::CaptureStdout();
    wxTimerEvent tick(panel->m_timer);
    panel->GetEventHandler()->ProcessEvent(tick);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kFailedLine);
    // Only the calls made by this tick: the failed start, a stop, and one more start at 3000 ms
    // that leaves the engine playing.
    const std::vector<std::string> calls(e().log.begin() + static_cast<long>(logged),
                                         e().log.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"Start 3000", "Stop", "Start 3000"}));
    EXPECT_EQ(e().status, TarvexStatusPlaying);
}

} // namespace
