// The control panel on an X display over the stand-in engine, which records
// every call: what the panel's controls ask of the engine.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "../GuiTestSupport.h"
#include "../media/FakeTarvex.h"
#include "data/DataFolder.h"
#include "loops/LoopFrame.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"
#include "media/MediaMrl.h"
#include "panel/ControlFrame.h"
#include "panel/LoopRangeSource.h"

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_panel_rules_gui");

const char *const kFailedLine = "m_pMediaController->PlayFromTime() failed \n";

void throwingFatal(const char *text)
{
    throw std::runtime_error(text);
}

// A loop window that holds a fixed range and counts its refreshes.
class FixedLoop : public LoopRangeSource {
public:
    LoopRange GetLoopRange() const override
    {
        return range;
    }
    void RefreshFromEngine(bool) override
    {
        ++refreshes;
    }
    void ShowLoopWindow(bool) override {}
    LoopRange range;
    int refreshes = 0;
};

class PanelRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        MediaController::SetFatalErrorHandler(throwingFatal);
        mc = std::make_unique<MediaController>(VideoSurface{});
        ASSERT_TRUE(mc->Open("dvd://m/VIDEO_TS", true));
        e().duration = 600000;
        e().status = TarvexStatusPlaying;
        e().info[TarvexInfoTitleNumber] = 1; // title 1, chapter 2, counted from 1
        e().info[TarvexInfoChapterNumber] = 2;
        // No main window: the panel stands alone.
        panel = new ControlFrame(nullptr, wxSize(640, 200), mc.get());
        // The tests tick by hand.
        panel->m_timer.Stop();
        panel->Show();
        pumpFor(50);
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
        delete panel;
        mc.reset();
        MediaController::SetFatalErrorHandler(nullptr);
    }

    fake::Engine &e()
    {
        return fake::engine();
    }
    void click(wxWindow *button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    void tick()
    {
        wxTimerEvent event(panel->m_timer);
        panel->GetEventHandler()->ProcessEvent(event);
    }

    std::unique_ptr<MediaController> mc;
    ControlFrame *panel = nullptr;
    FixedLoop loop;
};

TEST_F(PanelRules, EveryMoveOfTheAudioOffsetSliderReachesTheEngineAtOnce)
{
    struct Move {
        wxEventType kind;
        int position;
        int offset; // ms the engine is told
    };
    const Move moves[] = {
        {wxEVT_SCROLL_THUMBTRACK, 1000, -500}, {wxEVT_SCROLL_THUMBTRACK, 400, -200},
        {wxEVT_SCROLL_THUMBRELEASE, 400, -200}, {wxEVT_SCROLL_CHANGED, -1000, 500},
        {wxEVT_SCROLL_LINEUP, -998, 499},       {wxEVT_SCROLL_PAGEDOWN, 0, 0},
    };
    wxSlider *slider = panel->m_pAudioOffsetSlider;
    const std::size_t logged = e().log.size();
    std::size_t told = e().appliedOffsets.size();
    for (const Move &m : moves) {
        slider->SetValue(m.position);
        wxScrollEvent event(m.kind, slider->GetId(), m.position, wxHORIZONTAL);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
        ASSERT_EQ(e().appliedOffsets.size(), ++told) << "position " << m.position;
        EXPECT_EQ(e().appliedOffsets.back(), m.offset) << "position " << m.position;
        EXPECT_EQ(mc->audioOffset, m.offset);
    }
    // Told while playing, without a stop or a seek.
    EXPECT_EQ(e().log.size(), logged);
    EXPECT_EQ(e().status, TarvexStatusPlaying);
}

} // namespace
