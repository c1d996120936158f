// The control panel on a real X display with the engine behind it: its
// controls and their handlers, the speed ramp driven tick by tick, and the
// sample disc played slower at 75 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <X11/Xlib.h>

#include "panel/ControlFrame.h"
#include "panel/ControlPanelRules.h"
#include "../GuiTestSupport.h"
#include "mainwindow/KeyboardMap.h"
#include "mainwindow/MenuIds.h"
#include "FixedLoop.h"
#include "panel/LoopRangeSource.h"
#include "../MainWindowFixture.h"
#include "media/MediaController.h"
#include "media/ProcessorHandle.h"
#include "panel/SliderScale.h"
#include "../TempovoxCheck.h"
#include "mainwindow/VideoFrame.h"
#include "platform/NativeWindow.h"

namespace {

// The toolkit, started once for the whole run.
const bool toolkitAdded = AddToolkitEnvironment("player_panel_gui");

// A scroll event of the given kind from one of the panel's sliders, as the
// toolkit sends it after moving the thumb there.
void scroll(wxSlider *slider, wxEventType kind, int position)
{
    slider->SetValue(position);
    wxScrollEvent event(kind, slider->GetId(), position,
                        slider->GetWindowStyle() & wxSL_VERTICAL ? wxVERTICAL : wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

wxString labelOf(wxWindow *w)
{
    return w->GetLabel();
}

class Panel : public MainWindowFixture {
protected:
    void makeFrame()
    {
        frame = new VideoFrame("Lyrandel");
        frame->Show();
        panel = frame->m_pControlFrame;
        mc = frame->m_pMediaController;
    }
    int position()
    {
        int ms = 0;
        TarvexGetPosition(mc->Instance(), &ms);
        return ms;
    }
    // Runs one tick of the panel's timer now.
    void tick()
    {
        wxTimerEvent event(panel->m_timer);
        panel->GetEventHandler()->ProcessEvent(event);
    }
    // Plays the sample disc's first title. The disc is opened here rather than
    // by the main window's idle pass, which sends a disc whose start looks
    // shorter than a second to its menu. The title is short enough for the
    // reader to run ahead of playback into the menu that follows it, so the
    // engine's title number is not waited for: the position tells.
    void playSampleDisc()
    {
        makeFrame();
        frame->LastMediaType = 1; // a VIDEO_TS folder
        const std::string mrl = std::string("dvd:/") + LYR_SAMPLE_DISC + "/VIDEO_TS/1.1";
        ASSERT_TRUE(mc->Open(mrl.c_str(), true));
        mc->Play();
        ASSERT_TRUE(pumpUntil(
            [this] {
                return mc->GetStatus() == TarvexStatusPlaying && position() > 300 &&
                       panel->m_pSpeedSlider->IsEnabled();
            },
            10000))
            << "at " << position();
    }

    // Plays the sample VOB through the main window, as the command line does.
    void playSampleVob()
    {
        makeFrame();
        frame->OpenFromCommandLine(LYR_SAMPLE_VOB);
        ASSERT_TRUE(pumpUntil(
            [this] {
                return mc->isOpen && mc->GetStatus() == TarvexStatusPlaying && position() > 300 &&
                       panel->m_pPositionSlider->IsEnabled();
            },
            10000))
            << "at " << position();
    }

    ControlFrame *panel = nullptr;
    MediaController *mc = nullptr;
};

TEST_F(Panel, BuiltByTheMainWindowWithItsControlsDisabled)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetTitle(), "Unknown disc");
    EXPECT_EQ(panel->GetParent(), frame);
    EXPECT_EQ(panel->m_dTargetSpeed, mc->dTCValue);
    EXPECT_TRUE(panel->m_timer.IsRunning());

    struct SliderCase {
        wxSlider *slider;
        int id, min, max, value;
    };
    const SliderCase sliders[] = {
        {panel->m_pAudioOffsetSlider, 124, -1000, 1000, 0},
        {panel->m_pSpeedSlider, 123, 0, 1500, 750},
        {panel->m_pPitchSlider, 125, 0, 400, 200},
        {panel->m_pPositionSlider, 126, 0, 1000, 0},
        {panel->m_pVolumeSlider, 127, 0, 100, 0},
    };
    for (const SliderCase &c : sliders) {
        EXPECT_EQ(c.slider->GetId(), c.id);
        EXPECT_EQ(c.slider->GetMin(), c.min) << c.id;
        EXPECT_EQ(c.slider->GetMax(), c.max) << c.id;
        EXPECT_EQ(c.slider->GetValue(), c.value) << c.id;
    }
    EXPECT_EQ(labelOf(panel->m_pAudioOffsetLabel), "0 ms");
    EXPECT_EQ(labelOf(panel->m_pSpeedLabel), "100.00 %");
    EXPECT_EQ(labelOf(panel->m_pPitchLabel), "0.00");
    EXPECT_EQ(labelOf(panel->m_pVolumeLabel), "0.00 dB");
    EXPECT_EQ(labelOf(panel->m_pTimeLabel), "00:00:00");
    EXPECT_EQ(panel->m_pSeekChoice->GetCount(), 2u);
    EXPECT_EQ(panel->m_pSeekChoice->GetString(1), "Seek in chapter");
    EXPECT_EQ(panel->m_pSeekChoice->GetSelection(), 0);

    // Nothing is open: every control is off.
    pumpFor(150);
    for (wxWindow *w : std::initializer_list<wxWindow *>{
             panel->m_pSpeedSlider, panel->m_pPitchSlider, panel->m_pVolumeSlider,
             panel->m_pAudioOffsetSlider, panel->m_pPositionSlider, panel->m_pPlayButton,
             panel->m_pStopButton, panel->m_pNextButton, panel->m_pPrevButton, panel->m_pLoopCheck,
             panel->m_pSeekChoice})
        EXPECT_FALSE(w->IsEnabled()) << w->GetId();

    // Laid out side by side from the controls' own sizes, none over another.
    wxWindow *controls[] = {
        panel->m_pAudioOffsetSlider, panel->m_pSpeedSlider,      panel->m_pPitchSlider,
        panel->m_pPositionSlider,    panel->m_pVolumeSlider,     panel->m_pLoopCheck,
        panel->m_pPrevButton,        panel->m_pPlayButton,       panel->m_pStopButton,
        panel->m_pNextButton,        panel->m_pSeekChoice,       panel->m_pTimeLabel,
        panel->m_pSpeedLabel,        panel->m_pAudioOffsetLabel, panel->m_pPitchLabel,
        panel->m_pVolumeLabel};
    const wxRect client(wxPoint(0, 0), panel->GetClientSize());
    for (wxWindow *a : controls) {
        EXPECT_TRUE(client.Contains(a->GetRect())) << a->GetId() << " " << a->GetLabel();
        for (wxWindow *b : controls) {
            if (a != b) {
                EXPECT_FALSE(a->GetRect().Intersects(b->GetRect()))
                    << a->GetLabel() << " / " << b->GetLabel();
            }
        }
    }

    // A close request that may be refused is refused.
    EXPECT_FALSE(panel->Close(false));
    EXPECT_FALSE(panel->IsBeingDeleted());
}

TEST_F(Panel, SlidersSetVolumeOffsetAndPitch)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    scroll(panel->m_pVolumeSlider, wxEVT_SCROLL_CHANGED, 50);
    EXPECT_EQ(mc->volume, 0.5);
    EXPECT_EQ(labelOf(panel->m_pVolumeLabel), "-12.04 dB");
    scroll(panel->m_pVolumeSlider, wxEVT_SCROLL_CHANGED, 100);
    EXPECT_EQ(labelOf(panel->m_pVolumeLabel), "Off");
    // Only the thumb-track and changed events set the volume.
    scroll(panel->m_pVolumeSlider, wxEVT_SCROLL_THUMBRELEASE, 0);
    EXPECT_EQ(mc->volume, 0.0);

    scroll(panel->m_pAudioOffsetSlider, wxEVT_SCROLL_THUMBTRACK, 1000);
    EXPECT_EQ(mc->audioOffset, -500);
    EXPECT_EQ(labelOf(panel->m_pAudioOffsetLabel), "500 ms");
    scroll(panel->m_pAudioOffsetSlider, wxEVT_SCROLL_CHANGED, -1000);
    EXPECT_EQ(mc->audioOffset, 500);
    EXPECT_EQ(labelOf(panel->m_pAudioOffsetLabel), "-500 ms");
    // The window record hands the engine the controller's offset itself.
    EXPECT_EQ(*mc->VideoWindowInfo().audioOffset, 500);
    mc->audioOffset = 120;
    panel->ResetAudioOffsetSlider();
    EXPECT_EQ(panel->m_pAudioOffsetSlider->GetValue(), -240);
    EXPECT_EQ(labelOf(panel->m_pAudioOffsetLabel), "-120 ms");

    scroll(panel->m_pPitchSlider, wxEVT_SCROLL_THUMBTRACK, 303);
    EXPECT_DOUBLE_EQ(mc->dPCValue, -1.0);
    EXPECT_EQ(labelOf(panel->m_pPitchLabel), "-1.00");
    EXPECT_EQ(panel->m_pPitchSlider->GetValue(), 303); // the thumb stays off the detent
    EXPECT_DOUBLE_EQ(mc->audioProcessor->DoubleParameter("dPCValue"), -1.0);
    // Other kinds of event move the label only.
    scroll(panel->m_pPitchSlider, wxEVT_SCROLL_LINEDOWN, 305);
    EXPECT_EQ(labelOf(panel->m_pPitchLabel), "-1.05");
    EXPECT_DOUBLE_EQ(mc->dPCValue, -1.0);

    // Ctrl held while moving a slider puts it back to neutral.
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_CONTROL);
    ASSERT_TRUE(pumpUntil([] { return wxGetKeyState(WXK_CONTROL); }, 2000));
    scroll(panel->m_pPitchSlider, wxEVT_SCROLL_THUMBTRACK, 350);
    scroll(panel->m_pAudioOffsetSlider, wxEVT_SCROLL_THUMBTRACK, 800);
    scroll(panel->m_pSpeedSlider, wxEVT_SCROLL_THUMBTRACK, 100);
    sim.KeyUp(WXK_CONTROL);
    pumpUntil([] { return !wxGetKeyState(WXK_CONTROL); }, 2000);
    EXPECT_EQ(panel->m_pPitchSlider->GetValue(), 200);
    EXPECT_DOUBLE_EQ(mc->dPCValue, 0.0);
    EXPECT_EQ(panel->m_pAudioOffsetSlider->GetValue(), 0);
    EXPECT_EQ(mc->audioOffset, 0);
    EXPECT_EQ(panel->m_pSpeedSlider->GetValue(), 750);
    EXPECT_EQ(labelOf(panel->m_pSpeedLabel), "100.00 %");
    EXPECT_EQ(mc->dTCValue, 1.0);
}

TEST_F(Panel, SpeedWhileStoppedAppliesAtOnce)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    scroll(panel->m_pSpeedSlider, wxEVT_SCROLL_THUMBTRACK, 0);
    EXPECT_EQ(labelOf(panel->m_pSpeedLabel), "25.00 %");
    EXPECT_EQ(mc->dTCValue, 4.0);
    EXPECT_EQ(panel->m_dTargetSpeed, 4.0);
    scroll(panel->m_pSpeedSlider, wxEVT_SCROLL_CHANGED, 1500);
    EXPECT_EQ(labelOf(panel->m_pSpeedLabel), "200.00 %");
    EXPECT_EQ(mc->dTCValue, 0.5);
    EXPECT_EQ(mc->audioProcessor->DoubleParameter("dTCValue"), 0.5);
}

TEST_F(Panel, KeysGoToTheSharedMapOncePerPress)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    s_heldKeyCount = 0;
    wxWindow *sink = panel->m_pFocusSink;
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = 'Z';
    down.SetEventObject(sink);
    sink->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(s_heldKeyCount, 1);
    sink->GetEventHandler()->ProcessEvent(down); // auto-repeat
    EXPECT_EQ(s_heldKeyCount, 2);
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = 'Z';
    up.SetEventObject(sink);
    sink->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(s_heldKeyCount, 0);

    // With a modifier the key is not counted.
    down.SetControlDown(true);
    sink->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(s_heldKeyCount, 0);
}

// The rate at which the position moves against the wall clock while it runs
// from `from` to `to` (ms of media per second): the slope of a line fitted
// through frequent readings, since the engine's position moves in steps.
double positionRate(const std::function<int()> &position, int from, int to)
{
    if (!pumpUntil([&] { return position() >= from; }, 8000))
        return 0.0;
    const auto start = std::chrono::steady_clock::now();
    double n = 0, st = 0, sp = 0, stt = 0, stp = 0;
    pumpUntil(
        [&] {
            const int p = position();
            const double t =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            n += 1;
            st += t;
            sp += p;
            stt += t * t;
            stp += t * p;
            return p >= to;
        },
        8000);
    const double var = n * stt - st * st;
    return var > 0 ? (n * stp - st * sp) / var : 0.0;
}

// Gives the X input focus to the panel, as a window manager would when it is
// clicked, and the panel its focus sink.
void focusPanel(ControlFrame *panel)
{
    Display *d = XOpenDisplay(nullptr);
    XSetInputFocus(d, NativeWindowId(panel), RevertToParent, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    panel->m_pFocusSink->SetFocus();
    pumpFor(100);
}

TEST_F(Panel, KeysTypedInThePanelWorkTheMapAndItsShortcutsReachTheMainWindow)
{
    REQUIRE_TEMPOVOX();
    playSampleVob();
    ASSERT_FALSE(HasFailure());
    int bookmarkCommands = 0;
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent &) { ++bookmarkCommands; }, 6007);
    focusPanel(panel);
    ASSERT_EQ(wxWindow::FindFocus(), panel->m_pFocusSink);
    wxUIActionSimulator sim;

    sim.Char(' '); // pause
    EXPECT_TRUE(pumpUntil([this] { return mc->GetStatus() == TarvexStatusStopped; }, 3000));
    EXPECT_EQ(s_heldKeyCount, 0);
    sim.Char('b', wxMOD_CONTROL);
    EXPECT_TRUE(pumpUntil([&] { return bookmarkCommands == 1; }, 3000));
    sim.Char(' '); // play again
    EXPECT_TRUE(pumpUntil([this] { return mc->GetStatus() == TarvexStatusPlaying; }, 3000));

    // A control action gives the focus back to the panel's sink.
    panel->m_pSpeedSlider->SetFocus();
    scroll(panel->m_pSpeedSlider, wxEVT_SCROLL_THUMBTRACK, 700);
    EXPECT_EQ(wxWindow::FindFocus(), panel->m_pFocusSink);
}

// P typed in the panel goes through the main window's map to the panel's
// pitch switch: to 0 and back to the chosen pitch.
TEST_F(Panel, PTypedInThePanelSwitchesThePitch)
{
    REQUIRE_TEMPOVOX();
    playSampleVob();
    ASSERT_FALSE(HasFailure());
    scroll(panel->m_pPitchSlider, wxEVT_SCROLL_THUMBTRACK, 303);
    ASSERT_DOUBLE_EQ(mc->dPCValue, -1.0);
    focusPanel(panel);
    ASSERT_EQ(wxWindow::FindFocus(), panel->m_pFocusSink);
    wxUIActionSimulator sim;
    struct Step {
        double semitones;
        int slider;
        const char *label;
    };
    const Step steps[] = {{0.0, 200, "0.00"}, {-1.0, 300, "-1.00"}};
    for (const Step &step : steps) {
        sim.Char('p');
        EXPECT_TRUE(pumpUntil([&] { return mc->dPCValue == step.semitones; }, 3000))
            << "pitch " << mc->dPCValue;
        EXPECT_DOUBLE_EQ(mc->audioProcessor->DoubleParameter("dPCValue"), step.semitones);
        EXPECT_EQ(panel->m_pPitchSlider->GetValue(), step.slider);
        EXPECT_EQ(labelOf(panel->m_pPitchLabel), step.label);
    }
}

// T typed while paused switches the speed and leaves the pause, and where
// Play goes on, alone.
TEST_F(Panel, TTypedWhilePausedSwitchesTheSpeedAndStaysPaused)
{
    REQUIRE_TEMPOVOX();
    playSampleVob();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(pumpUntil([this] { return position() > 1500; }, 5000));
    wxCommandEvent click(wxEVT_BUTTON, 129);
    panel->OnPlay(click);
    ASSERT_EQ(mc->GetStatus(), TarvexStatusStopped);
    const int resume = panel->m_nResumePosition;
    ASSERT_GT(resume, 1000);
    scroll(panel->m_pSpeedSlider, wxEVT_SCROLL_CHANGED, 593);
    const double chosen = panel->m_pSpeedScale->ValueFromPosition(593);
    ASSERT_EQ(mc->dTCValue, chosen);

    focusPanel(panel);
    ASSERT_EQ(wxWindow::FindFocus(), panel->m_pFocusSink);
    wxUIActionSimulator sim;
    for (const double speed : {1.0, chosen}) {
        sim.Char('t');
        EXPECT_TRUE(pumpUntil([&] { return mc->dTCValue == speed; }, 3000))
            << "speed " << mc->dTCValue;
        pumpFor(300); // a start would show within the panel's next ticks
        EXPECT_EQ(mc->GetStatus(), TarvexStatusStopped) << "at " << position() << " ms";
        EXPECT_EQ(panel->m_nResumePosition, resume);
    }
}

TEST_F(Panel, CtrlQTypedInThePanelClosesTheMainWindowAsItsMenuShortcutDoes)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    int exitCommands = 0;
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent &event) { ++exitCommands, event.Skip(); }, ID_Exit);
    bool closed = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent &event) {
        closed = closed || event.GetEventObject() == frame;
        event.Skip();
    });
    focusPanel(panel);
    ASSERT_EQ(wxWindow::FindFocus(), panel->m_pFocusSink);

    wxUIActionSimulator sim;
    sim.Char('q', wxMOD_CONTROL);
    EXPECT_TRUE(pumpUntil([&] { return closed; }, 3000));
    EXPECT_EQ(exitCommands, 1);
    if (closed)
        frame = nullptr; // gone, and the panel with it
}

TEST_F(Panel, SeventyFivePercentPlaysTheSampleDiscSlower)
{
    REQUIRE_TEMPOVOX();
    playSampleDisc();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(labelOf(panel->m_pPlayButton), "Pause");
    const auto pos = [this] { return position(); };

    // Chapters start at 2 s and 4 s, where the position pauses and catches
    // up: each measure stays between them.
    const double normal = positionRate(pos, 400, 1850);
    ASSERT_GT(normal, 0.0);

    // The speed slider to 75 %: the label at once, the factor tick by tick.
    panel->m_timer.Stop();
    scroll(panel->m_pSpeedSlider, wxEVT_SCROLL_CHANGED, 593);
    EXPECT_EQ(labelOf(panel->m_pSpeedLabel), "75.03 %");
    const double target = panel->m_pSpeedScale->ValueFromPosition(593);
    EXPECT_EQ(panel->m_dTargetSpeed, target);
    EXPECT_EQ(mc->dTCValue, 1.0);
    tick();
    EXPECT_DOUBLE_EQ(mc->dTCValue, 1.02);
    tick();
    EXPECT_DOUBLE_EQ(mc->dTCValue, 1.0404);
    for (int i = 3; i <= 14; ++i) {
        tick();
        EXPECT_LT(mc->dTCValue, target) << i;
    }
    tick();
    EXPECT_EQ(mc->dTCValue, target);
    ASSERT_EQ(mc->GetStatus(), TarvexStatusPlaying);
    // The processor answers with the ratio its engine applies.
    EXPECT_NEAR(mc->audioProcessor->DoubleParameter("dTCValue"), 4.0 / 3.0, 0.01);
    panel->m_timer.Start(100);

    const double slower = positionRate(pos, 2700, 3850);
    EXPECT_GT(slower / normal, 0.6) << "normal " << normal << " ms/s, at 75 % " << slower;
    EXPECT_LT(slower / normal, 0.9) << "normal " << normal << " ms/s, at 75 % " << slower;
    // The timer follows the position.
    EXPECT_GT(panel->m_pPositionSlider->GetValue(), 0);
    EXPECT_GT(panel->m_nDuration, 0);
}

// The reader has gone on into the menu long before the picture leaves title
// 1: the caption and the transport buttons follow the picture, not the reader.
TEST_F(Panel, TransportStaysEnabledWhileTheTitlePlays)
{
    REQUIRE_TEMPOVOX();
    playSampleDisc();
    ASSERT_FALSE(HasFailure());
    int checked = 0;
    int highest = 0;
    std::string wrong;
    pumpUntil(
        [&] {
            const int ms = position();
            // Where the title ends the engine may report what follows for a
            // moment before its picture is due.
            if (ms + 200 < highest)
                return false;
            highest = std::max(highest, ms);
            // Chapters of title 1 start at 2 s and 4 s; the panel looks every
            // update-UI pass, so a change may take a moment to show.
            const int fromChange = ms % 2000;
            if (ms > 500 && ms < 5500 && fromChange > 400 && fromChange < 1800) {
                ++checked;
                const std::string caption = panel->GetTitle().ToStdString();
                const std::string chapter = "Title 1, Chapter " + std::to_string(ms / 2000 + 1);
                const bool ok = panel->m_pPlayButton->IsEnabled() &&
                                panel->m_pStopButton->IsEnabled() &&
                                panel->m_pNextButton->IsEnabled() &&
                                panel->m_pPrevButton->IsEnabled() == (ms >= 2000) &&
                                caption.compare(0, chapter.size(), chapter) == 0;
                if (!ok && wrong.empty())
                    wrong = "at " + std::to_string(ms) + " ms the caption reads '" + caption + "'";
            }
            return ms >= 5500;
        },
        10000);
    EXPECT_GT(checked, 10);
    EXPECT_TRUE(wrong.empty()) << wrong;
}

TEST_F(Panel, PauseRemembersWhereToGoOnAndStopRewinds)
{
    REQUIRE_TEMPOVOX();
    playSampleVob();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(pumpUntil([this] { return position() > 1500; }, 5000));
    // The caption names what plays: a file's path.
    EXPECT_TRUE(pumpUntil([this] { return panel->GetTitle() == LYR_SAMPLE_VOB; }, 2000))
        << "caption '" << panel->GetTitle() << "', engine's title '" << mc->GetTitleText() << "'";
    // A VOB file has no chapters to skip.
    EXPECT_FALSE(panel->m_pNextButton->IsEnabled());
    EXPECT_FALSE(panel->m_pSeekChoice->IsEnabled());

    // T switches between the chosen speed and 100 % at once, without a ramp.
    panel->m_timer.Stop();
    scroll(panel->m_pSpeedSlider, wxEVT_SCROLL_CHANGED, 593);
    const double target = panel->m_pSpeedScale->ValueFromPosition(593);
    for (int i = 0; i < 15; ++i)
        tick();
    ASSERT_EQ(mc->dTCValue, target);
    panel->ToggleSpeedChange();
    EXPECT_EQ(panel->m_pSpeedSlider->GetValue(), 750);
    EXPECT_EQ(mc->dTCValue, 1.0);
    EXPECT_EQ(labelOf(panel->m_pSpeedLabel), "100.00 %");
    panel->ToggleSpeedChange();
    EXPECT_EQ(panel->m_pSpeedSlider->GetValue(), 593);
    EXPECT_EQ(mc->dTCValue, target);
    panel->m_timer.Start(100);
    ASSERT_TRUE(pumpUntil([this] { return mc->GetStatus() == TarvexStatusPlaying; }, 2000));

    frame->RewindOnPause = 1000;
    wxCommandEvent click(wxEVT_BUTTON, 129);
    const int before = position();
    panel->OnPlay(click);
    EXPECT_EQ(mc->GetStatus(), TarvexStatusStopped);
    EXPECT_GE(panel->m_nResumePosition, before - 1000);
    EXPECT_LE(panel->m_nResumePosition, before);
    EXPECT_EQ(labelOf(panel->m_pTimeLabel), PositionLabelText(panel->m_nResumePosition / 1000));
    ASSERT_TRUE(pumpUntil([this] { return labelOf(panel->m_pPlayButton) == "Play"; }, 2000));

    // Moving the slider while stopped moves the resume position.
    scroll(panel->m_pPositionSlider, wxEVT_SCROLL_CHANGED, 500);
    EXPECT_NEAR(panel->m_nResumePosition, panel->m_nDuration / 2, 2);
    EXPECT_FALSE(panel->m_bPositionDragging);

    const int resume = panel->m_nResumePosition;
    panel->OnPlay(click);
    EXPECT_EQ(mc->GetStatus(), TarvexStatusPlaying);
    // The engine takes a moment to start again after a seek.
    std::vector<std::pair<int, int>> seen; // position, status
    ASSERT_TRUE(pumpUntil(
        [&] {
            const int at = position();
            if (seen.empty() || seen.back().first != at)
                seen.emplace_back(at, mc->GetStatus());
            return at > resume;
        },
        6000))
        << "resume " << resume << ", seen " << ::testing::PrintToString(seen);
    ASSERT_TRUE(pumpUntil([this] { return labelOf(panel->m_pPlayButton) == "Pause"; }, 2000));

    // The Stop menu command goes through the panel.
    wxCommandEvent stop(wxEVT_MENU, 6001);
    frame->GetEventHandler()->ProcessEvent(stop);
    EXPECT_EQ(mc->GetStatus(), TarvexStatusStopped);
    EXPECT_EQ(panel->m_nResumePosition, 0);
    EXPECT_EQ(panel->m_pPositionSlider->GetValue(), 0);
    EXPECT_EQ(labelOf(panel->m_pTimeLabel), "0:00:00");

    // The bypass engine: speed and pitch are fixed and shown as neutral, also
    // while the panel is hidden (as in full screen) and gets no update pass.
    panel->Hide();
    mc->SetPvocType(4);
    bool stale = false;
    ASSERT_TRUE(pumpUntil(
        [&] {
            stale = stale || mc->dTCValue != 1.0;
            return !panel->m_pSpeedSlider->IsEnabled();
        },
        2000));
    pumpFor(300);
    EXPECT_FALSE(stale) << "the old speed went back to the bypass engine";
    EXPECT_EQ(mc->dTCValue, 1.0);
    EXPECT_FALSE(panel->m_pPitchSlider->IsEnabled());
    EXPECT_EQ(labelOf(panel->m_pSpeedLabel), "100.00 %");
    EXPECT_EQ(labelOf(panel->m_pPitchLabel), "0.00");
    EXPECT_EQ(panel->m_dTargetSpeed, 1.0);
    panel->Show();
}

TEST_F(Panel, TheTimerKeepsPlaybackInsideTheLoop)
{
    REQUIRE_TEMPOVOX();
    FixedLoop loop;
    loop.range.loopStart = 1;
    loop.range.loopEnd = 2;
    loop.range.duration = 4;
    loop.range.minLoopLength = 1;
    playSampleVob();
    ASSERT_FALSE(HasFailure());
    panel->m_pLoopFrame = &loop;

    // The L key's way in: loop mode on, the loop window shown.
    wxCommandEvent check(wxEVT_CHECKBOX, 128);
    panel->OnLoopCheck(check);
    EXPECT_TRUE(mc->loopMode);
    EXPECT_TRUE(panel->m_pLoopCheck->GetValue());
    EXPECT_TRUE(loop.shown);
    EXPECT_EQ(loop.refreshes, 1);

    // Past the end playback starts again at the loop start, again and again.
    int restarts = 0;
    int last = position();
    const bool looped = pumpUntil(
        [&] {
            const int now = position();
            if (now < last - 500)
                ++restarts;
            last = now;
            return restarts >= 2;
        },
        8000);
    EXPECT_TRUE(looped);
    EXPECT_EQ(mc->loopStart, 1000);
    EXPECT_GE(position(), 900);
    EXPECT_LT(position(), 2600);

    panel->OnLoopCheck(check);
    EXPECT_FALSE(mc->loopMode);
    EXPECT_FALSE(loop.shown);
    panel->m_pLoopFrame = nullptr;
}

} // namespace
