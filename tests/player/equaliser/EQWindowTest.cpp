// The equaliser window on a real X display with the engine behind it: opened
// once by the main window's command, its controls built from the controller's
// gains, its handlers reaching the time-stretch component, its place kept when
// it closes, keys typed in it kept from the keyboard map, and the sample VOB
// played louder with the 400 Hz band at the top.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <X11/Xlib.h>

#include "Wav.h"
#include "../../support/TempFolder.h"
#include "../settings/PreferencesTexts.h"
#include "data/DataFolder.h"
#include "equaliser/EQWindow.h"
#include "equaliser/EqualiserScale.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../TempovoxCheck.h"
#include "mainwindow/KeyboardMap.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/VideoCanvas.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"
#include "media/ProcessorHandle.h"
#include "panel/ControlFrame.h"
#include "platform/NativeWindow.h"

namespace {

// The toolkit, started once for the whole run.
const bool toolkitAdded = AddToolkitEnvironment("player_equaliser_gui");

// Captions in band order, left to right: index 2 is the "400" band that the loudness test raises.
const char *const kBandCaptions[] = {"60", "150", "400", "1K", "3K", "6K", "15K"};

// A scroll event of the given kind from a slider, as the toolkit sends it
// after moving the thumb there.
void scroll(wxSlider *slider, wxEventType kind, int position)
{
    // The value is set before the event is sent so that a handler reading GetValue sees the same
    // position as the event carries; the orientation follows the slider's own style flag.
    slider->SetValue(position);
    wxScrollEvent event(kind, slider->GetId(), position,
                        slider->GetWindowStyle() & wxSL_VERTICAL ? wxVERTICAL : wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

// A real click in the middle of a control.
void click(wxWindow *control)
{
    // Screen coordinates, since the simulator moves the real pointer rather than sending the event
    // to the control.
    const wxRect r = control->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    // The pointer move is given time to register before the click, and the click time to be
    // handled, before the caller checks the result.
    pumpFor(50);
    sim.MouseClick();
    pumpFor(100);
}

// Gives the X input focus to a top-level window, as a window manager would
// when it is clicked, and the window's focus to one of its controls.
void focus(wxWindow *window, wxWindow *control)
{
    // A separate display connection just for this request; XSync flushes it to the server before
    // the connection closes, so the focus change is not lost with it.
    Display *d = XOpenDisplay(nullptr);
    XSetInputFocus(d, NativeWindowId(window), RevertToParent, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    control->SetFocus();
    pumpFor(100);
}

// Counts equaliser top-level windows still alive; a window that is closing stays in
// wxTopLevelWindows until its delayed deletion, so those being deleted are left out. The bool from
// the test adds 0 or 1.
int equaliserWindows()
{
    int n = 0;
    for (wxWindow *w : wxTopLevelWindows)
        n += dynamic_cast<EQWindow *>(w) && !w->IsBeingDeleted();
    return n;
}

// Root mean square of the middle half of a recording.
double middleRms(const std::vector<float> &samples)
{
    double sum = 0;
    // For 1000 samples this sums indices 250 to 749, which skips the fade-in and the tail.
    const size_t first = samples.size() / 4, last = samples.size() * 3 / 4;
    for (size_t i = first; i < last; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    // With fewer than two samples first equals last, and 0 is returned instead of dividing by
    // zero.
    return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0.0;
}

class Equaliser : public MainWindowFixture {
protected:
    // Each test builds its own main window, and the loudness test builds two in turn, so mc is
    // refreshed from the new frame every time.
    void makeFrame()
    {
        frame = new VideoFrame("Lyrandel");
        frame->Show();
        mc = frame->m_pMediaController;
        pumpFor(100);
    }
    // The Edit menu's "EQ..." command.
    EQWindow *openEqualiser()
    {
        // The menu command is sent straight to the main window's handler, the same path the Edit
        // menu takes.
        wxCommandEvent command(wxEVT_MENU, ID_Equalizer);
        frame->GetEventHandler()->ProcessEvent(command);
        // A timeout is not reported here; the pointer is returned as it stands, which may be null,
        // and callers assert on it.
        pumpUntil([this] { return frame->m_pEQWindow && frame->m_pEQWindow->IsShown(); }, 2000);
        return frame->m_pEQWindow;
    }
    void closeEqualiser(EQWindow *eq)
    {
        // Close only starts a delayed deletion, so this waits until no live equaliser window is
        // left before the caller checks what closing changed.
        eq->Close();
        EXPECT_TRUE(pumpUntil([] { return equaliserWindows() == 0; }, 2000));
    }
    wxCheckBox *onBox(EQWindow *eq)
    {
        return static_cast<wxCheckBox *>(eq->FindWindow(ID_EQEnableCheck));
    }
    wxButton *resetButton(EQWindow *eq)
    {
        return static_cast<wxButton *>(eq->FindWindow(ID_EQResetButton));
    }
    double processorBand(int band)
    {
        // The component names its band gains from 1, so band 0 is "dEQValue1" and band 6 is
        // "dEQValue7".
        const std::string name = "dEQValue" + std::to_string(band + 1);
        return mc->audioProcessor->DoubleParameter(name.c_str());
    }
    // Plays the sample VOB through the main window, as the command line does,
    // until it has played to its end.
    void playSampleVobToTheEnd()
    {
        frame->OpenFromCommandLine(LYR_SAMPLE_VOB);
        // Opening must first reach the playing state, because the second wait, for playing to
        // stop, would pass at once on a file that never started.
        ASSERT_TRUE(pumpUntil([this] { return mc->isOpen && mc->IsPlaying(); }, 10000));
        ASSERT_TRUE(pumpUntil([this] { return !mc->IsPlaying(); }, 15000));
    }

    MediaController *mc = nullptr;
};

TEST_F(Equaliser, OneWindowOpensAtTheRememberedPlaceWithItsControls)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    // A remembered place is set before opening, so the check below shows the window is moved there
    // rather than left wherever the toolkit puts it.
    frame->EQWindowPos = WindowPoint{300, 200};
    frame->HideMouseCursor();
    s_heldKeyCount = 2; // a key held in the main window, whose release goes elsewhere
    EQWindow *eq = openEqualiser();
    ASSERT_NE(eq, nullptr);
    EXPECT_TRUE(frame->m_bEQWindowOpen);
    // Opening the window shows the mouse cursor again, which was hidden on the line above.
    EXPECT_FALSE(frame->m_bCursorHidden);
    // Opening resets the held-key count to zero; it is set to 2 above.
    EXPECT_EQ(s_heldKeyCount, 0);
    EXPECT_EQ(eq->GetTitle(), "Equalizer");
    EXPECT_EQ(eq->GetParent(), frame);
    // Moving to the place may take a few event rounds on a real X server, so the position is
    // polled rather than read once.
    EXPECT_TRUE(pumpUntil([eq] { return eq->GetPosition() == wxPoint(300, 200); }, 2000))
        << eq->GetPosition().x << "," << eq->GetPosition().y;
    // Opening leaves the remembered place unchanged.
    EXPECT_EQ(frame->EQWindowPos.x, 300);
    EXPECT_EQ(frame->EQWindowPos.y, 200);

    const long style = eq->GetWindowStyle();
    for (long flag :
         {wxCAPTION, wxSYSTEM_MENU, wxCLOSE_BOX, wxCLIP_CHILDREN, wxFRAME_FLOAT_ON_PARENT})
        EXPECT_TRUE(style & flag) << flag;
    for (long flag : {wxRESIZE_BORDER, wxMINIMIZE_BOX, wxMAXIMIZE_BOX})
        EXPECT_FALSE(style & flag) << flag;
    EXPECT_EQ(eq->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The window has no accelerator table of its own.
    EXPECT_FALSE(eq->GetAcceleratorTable()->IsOk());

    // The controls by id, and the captions by text.
    EXPECT_EQ(onBox(eq)->GetLabel(), "On");
    EXPECT_EQ(onBox(eq)->GetFont().GetPointSize(), 8);
    EXPECT_EQ(resetButton(eq)->GetLabel(), "Reset");
    std::vector<wxSlider *> sliders = {eq->m_pPreampSlider};
    std::vector<wxStaticText *> values = {eq->m_pPreampLabel};
    for (int i = 0; i < EQWindow::kBands; ++i) {
        sliders.push_back(eq->m_pBandSlider[i]);
        values.push_back(eq->m_pBandLabel[i]);
        // Band sliders take ids 102 to 108, their value labels 109 to 115, then the preamp slider
        // 116 and its label 117; the On box and Reset button are found by their named ids instead.
        EXPECT_EQ(eq->m_pBandSlider[i]->GetId(), 102 + i);
        EXPECT_EQ(eq->m_pBandLabel[i]->GetId(), 109 + i);
    }
    EXPECT_EQ(eq->m_pPreampSlider->GetId(), 116);
    EXPECT_EQ(eq->m_pPreampLabel->GetId(), 117);
    for (wxSlider *s : sliders) {
        EXPECT_TRUE(s->GetWindowStyle() & wxSL_VERTICAL) << s->GetId();
        EXPECT_EQ(s->GetMin(), 0) << s->GetId();
        EXPECT_EQ(s->GetMax(), 100) << s->GetId();
        // Every slider runs 0 to 100 with 50 as the centre, which stands for 0 dB; a fresh
        // controller starts there.
        EXPECT_EQ(s->GetValue(), 50) << s->GetId();
    }
    for (wxStaticText *t : values)
        EXPECT_EQ(t->GetLabel(), "0.0") << t->GetId();
    std::vector<wxString> captions;
    for (wxWindow *child : eq->GetChildren()) {
        // Captions carry wxID_STATIC, which is how they are told apart from the value labels.
        if (child->GetId() == wxID_STATIC) {
            captions.push_back(child->GetLabel());
            EXPECT_EQ(child->GetFont().GetPointSize(), 8) << child->GetLabel();
        }
    }
    const std::vector<wxString> expected = {"Preamp", "dB", "60", "150", "400",
                                            "1K",     "3K", "6K", "15K"};
    EXPECT_EQ(captions, expected);

    // Laid out from the controls' own sizes: inside the client area, none
    // over another, the columns from left to right with each value above its
    // slider and each caption below it.
    const wxRect client(wxPoint(0, 0), eq->GetClientSize());
    // Each child is checked against every other, in both orders, so any overlap fails.
    for (wxWindow *a : eq->GetChildren()) {
        EXPECT_TRUE(client.Contains(a->GetRect())) << a->GetId() << " " << a->GetLabel();
        for (wxWindow *b : eq->GetChildren()) {
            if (a != b) {
                EXPECT_FALSE(a->GetRect().Intersects(b->GetRect()))
                    << a->GetLabel() << " / " << b->GetLabel();
            }
        }
    }
    for (size_t i = 0; i < sliders.size(); ++i) {
        // Values sit above their sliders, and each slider column starts to the right of the one
        // before, with the preamp first.
        EXPECT_LE(values[i]->GetRect().GetBottom(), sliders[i]->GetRect().GetTop());
        if (i > 0) {
            EXPECT_GT(sliders[i]->GetRect().GetLeft(), sliders[i - 1]->GetRect().GetRight());
        }
    }

    // The command again raises the same window.
    EXPECT_EQ(openEqualiser(), eq);
    // A second command brings back the same object instead of building another window.
    EXPECT_EQ(equaliserWindows(), 1);
}

TEST_F(Equaliser, SlidersStartFromTheControllerAndFollowTheSwitch)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    // The gains are linear factors: 2.0 is about +6 dB, 5.623413 is +15 dB, 0.251189 is -12 dB,
    // 3.98107 is +12 dB and 1.05682 is +0.48 dB.
    const double gains[7] = {2.0, 1.0, 0.0, 5.623413, 0.251189, 3.98107, 1.05682};
    mc->SetEQBands(gains);
    mc->SetEQPreamp(0.501187);
    // The slider scale is 0.24 dB a step, with the top at 0: for example, +6 dB is 25 steps above
    // the centre, which is position 25, and -12 dB is position 100.
    const int positions[7] = {25, 50, 100, 12, 100, 0, 48};
    // Labels show the stored gain in dB with one decimal, even past the slider's range: a gain of
    // 0 shows as "-400.0", and 15 dB shows as "15.0".
    const char *const labels[7] = {"6.0", "0.0", "-400.0", "15.0", "-12.0", "12.0", "0.5"};
    for (bool on : {false, true}) {
        // Both switch states are checked: the sliders and Reset follow the switch, but the On box
        // is always enabled so that it can be turned back on.
        mc->SetEQEnabled(on);
        EQWindow *eq = openEqualiser();
        ASSERT_NE(eq, nullptr);
        for (int i = 0; i < EQWindow::kBands; ++i) {
            EXPECT_EQ(eq->m_pBandSlider[i]->GetValue(), positions[i]) << i;
            EXPECT_EQ(eq->m_pBandLabel[i]->GetLabel(), labels[i]) << i;
            EXPECT_EQ(eq->m_pBandSlider[i]->IsEnabled(), on) << i;
        }
        // A preamp of 0.501187 is -6 dB, which is 25 steps below the centre, so position 75.
        EXPECT_EQ(eq->m_pPreampSlider->GetValue(), 75);
        EXPECT_EQ(eq->m_pPreampLabel->GetLabel(), "-6.0");
        EXPECT_EQ(eq->m_pPreampSlider->IsEnabled(), on);
        EXPECT_EQ(resetButton(eq)->IsEnabled(), on);
        EXPECT_TRUE(onBox(eq)->IsEnabled());
        EXPECT_EQ(onBox(eq)->GetValue(), on);
        closeEqualiser(eq);
    }
    // The window changed none of the gains.
    for (int i = 0; i < EQWindow::kBands; ++i)
        EXPECT_EQ(mc->dEQValue[i], gains[i]) << i;
}

TEST_F(Equaliser, ControlsSetTheComponentsEqualiser)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    EQWindow *eq = openEqualiser();
    ASSERT_NE(eq, nullptr);

    // "On" ticked by a real click.
    click(onBox(eq));
    // The real click goes through the checkbox's own toggle, so the handler sees it as a user
    // would.
    EXPECT_TRUE(onBox(eq)->GetValue());
    EXPECT_TRUE(mc->iEnableEQ);
    EXPECT_EQ(mc->audioProcessor->IntParameter("iEnableEQ"), 1);
    EXPECT_TRUE(eq->m_pBandSlider[0]->IsEnabled());
    EXPECT_TRUE(resetButton(eq)->IsEnabled());

    scroll(eq->m_pBandSlider[3], wxEVT_SCROLL_THUMBTRACK, 25);
    // Position 25 is 25 × 0.24 = 6 dB, and 10^(6/20) is about 1.99526.
    EXPECT_NEAR(processorBand(3), 1.99526, 5e-6);
    EXPECT_EQ(eq->m_pBandLabel[3]->GetLabel(), "6.0");
    EXPECT_EQ(processorBand(2), 1.0); // the others stay

    // Every kind of scroll event moves the gain.
    const wxEventType kinds[] = {
        wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_LINEUP,
        wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,       wxEVT_SCROLL_PAGEDOWN,
        wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED,
    };
    // The nine kinds go to bands 0 to 6 and then 0 and 1 again; each step uses a different
    // position, 60 + k, so a handler that missed an event kind would leave the previous gain, and
    // the exact comparison would fail.
    for (int k = 0; k < 9; ++k) {
        const int band = k % EQWindow::kBands;
        scroll(eq->m_pBandSlider[band], kinds[k], 60 + k);
        EXPECT_EQ(processorBand(band), EqGainFromSlider(60 + k)) << k;
        EXPECT_EQ(eq->m_pBandLabel[band]->GetLabel(), EqLabelText(EqGainFromSlider(60 + k))) << k;
        // The preamp gets positions 10 + k, which are in its boost half.
        scroll(eq->m_pPreampSlider, kinds[k], 10 + k);
        EXPECT_EQ(mc->audioProcessor->DoubleParameter("dEQPreamp"), EqGainFromSlider(10 + k)) << k;
    }
    scroll(eq->m_pPreampSlider, wxEVT_SCROLL_THUMBTRACK, 0);
    // Position 0 is the top, 50 × 0.24 = +12 dB, a gain of about 3.98107.
    EXPECT_NEAR(mc->dEQPreamp, 3.98107, 5e-6);
    EXPECT_EQ(eq->m_pPreampLabel->GetLabel(), "12.0");

    // Beside the centre the gain is 0 dB and the thumb stays.
    scroll(eq->m_pBandSlider[1], wxEVT_SCROLL_THUMBTRACK, 49);
    // Position 49 would be -0.24 dB, but next to the centre the gain is exactly 1.0, while the
    // slider is left at 49.
    EXPECT_EQ(processorBand(1), 1.0);
    EXPECT_EQ(eq->m_pBandSlider[1]->GetValue(), 49);

    // Ctrl held puts a slider at the centre.
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_CONTROL);
    // The handler reads the live key state, so the test waits until the server reports Ctrl down
    // before scrolling.
    ASSERT_TRUE(pumpUntil([] { return wxGetKeyState(WXK_CONTROL); }, 2000));
    scroll(eq->m_pBandSlider[0], wxEVT_SCROLL_THUMBTRACK, 10);
    scroll(eq->m_pPreampSlider, wxEVT_SCROLL_THUMBTRACK, 90);
    sim.KeyUp(WXK_CONTROL);
    pumpUntil([] { return !wxGetKeyState(WXK_CONTROL); }, 2000);
    // With Ctrl held, scrolls to 10 and 90 both land at the centre, and their gains at 1.0.
    EXPECT_EQ(eq->m_pBandSlider[0]->GetValue(), 50);
    EXPECT_EQ(processorBand(0), 1.0);
    EXPECT_EQ(eq->m_pPreampSlider->GetValue(), 50);
    EXPECT_EQ(mc->dEQPreamp, 1.0);

    // Reset flattens everything and leaves the switch.
    scroll(eq->m_pPreampSlider, wxEVT_SCROLL_THUMBTRACK, 0);
    // The preamp is moved off the centre first so that Reset has something to flatten there too.
    click(resetButton(eq));
    for (int i = 0; i < EQWindow::kBands; ++i) {
        EXPECT_EQ(processorBand(i), 1.0) << i;
        EXPECT_EQ(eq->m_pBandSlider[i]->GetValue(), 50) << i;
        EXPECT_EQ(eq->m_pBandLabel[i]->GetLabel(), "0.0") << i;
    }
    EXPECT_EQ(mc->audioProcessor->DoubleParameter("dEQPreamp"), 1.0);
    EXPECT_EQ(eq->m_pPreampSlider->GetValue(), 50);
    EXPECT_EQ(eq->m_pPreampLabel->GetLabel(), "0.0");
    // Reset leaves the switch on.
    EXPECT_EQ(mc->audioProcessor->IntParameter("iEnableEQ"), 1);

    // Unticked: the sound path's equaliser goes off, the sliders with it.
    click(onBox(eq));
    EXPECT_FALSE(mc->iEnableEQ);
    EXPECT_EQ(mc->audioProcessor->IntParameter("iEnableEQ"), 0);
    // Band 6, the last band, stands in for all of them here; the earlier test checks each band
    // against the switch.
    EXPECT_FALSE(eq->m_pBandSlider[6]->IsEnabled());
    EXPECT_FALSE(eq->m_pPreampSlider->IsEnabled());
    EXPECT_FALSE(resetButton(eq)->IsEnabled());
    EXPECT_TRUE(onBox(eq)->IsEnabled());
}

TEST_F(Equaliser, ClosingKeepsWhereTheWindowStoodAndForgetsIt)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    frame->EQWindowPos = WindowPoint{300, 200};
    EQWindow *eq = openEqualiser();
    ASSERT_NE(eq, nullptr);
    // The window is moved away from the place it opened at, so the saved place can only have come
    // from where it stood when closed.
    eq->Move(420, 260);
    ASSERT_TRUE(pumpUntil([eq] { return eq->GetPosition() == wxPoint(420, 260); }, 2000));
    closeEqualiser(eq);
    EXPECT_EQ(frame->EQWindowPos.x, 420);
    EXPECT_EQ(frame->EQWindowPos.y, 260);
    EXPECT_FALSE(frame->m_bEQWindowOpen);
    // Closing also clears the main window's pointer and open flag, so the next command builds a
    // new window.
    EXPECT_EQ(frame->m_pEQWindow, nullptr);

    eq = openEqualiser();
    ASSERT_NE(eq, nullptr);
    // The new window opens at the place saved at closing, not the one first set.
    EXPECT_TRUE(pumpUntil([eq] { return eq->GetPosition() == wxPoint(420, 260); }, 2000));
    EXPECT_EQ(equaliserWindows(), 1);
}

TEST_F(Equaliser, AnOpenWindowGoesBeforeTheController)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    frame->EQWindowPos = WindowPoint{300, 200};
    EQWindow *eq = openEqualiser();
    ASSERT_NE(eq, nullptr);
    eq->Move(420, 260);
    pumpFor(100);
    // frame is set to null below, so the handler keeps its own copy of the main window pointer.
    VideoFrame *main = frame;
    bool gone = false, controllerThere = false;
    eq->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent &event) {
        // wxEVT_DESTROY from child controls can reach this handler as well, so only the window's
        // own destruction is counted.
        if (event.GetEventObject() == eq) {
            gone = true;
            // Records whether the controller still existed when the equaliser window went, which
            // shows the window is destroyed before the controller.
            controllerThere = main->m_pMediaController != nullptr;
        }
        event.Skip();
    });
    frame->Destroy();
    frame = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return gone; }, 3000));
    EXPECT_TRUE(controllerThere);
}

TEST_F(Equaliser, KeysTypedInTheWindowNeverReachTheKeyboardMap)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    ControlFrame *panel = frame->m_pControlFrame;
    frame->OpenFromCommandLine(LYR_SAMPLE_VOB);
    ASSERT_TRUE(
        pumpUntil([&] { return mc->IsPlaying() && panel->m_pSpeedSlider->IsEnabled(); }, 10000));
    // The panel's speed is set to 600, a value that the T key would change.
    scroll(panel->m_pSpeedSlider, wxEVT_SCROLL_CHANGED, 600);

    // Ctrl+D typed in the main window opens the window.
    focus(frame, frame->Canvas());
    wxUIActionSimulator sim;
    // Ctrl+D typed into the canvas opens the equaliser through the keyboard path, not the menu
    // command.
    sim.Char('d', wxMOD_CONTROL);
    ASSERT_TRUE(pumpUntil([&] { return frame->m_pEQWindow != nullptr; }, 2000));
    EQWindow *eq = frame->m_pEQWindow;
    EXPECT_EQ(s_heldKeyCount, 0);
    int keysSeen = 0;
    // Counts key-down events that reach the On box, so the test knows the typed T arrived in the
    // equaliser before checking that the speed stayed.
    onBox(eq)->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent &event) {
        ++keysSeen;
        event.Skip();
    });
    focus(eq, onBox(eq));
    // Setting the focus can fail quietly on X, so the test stops here rather than type into the
    // wrong window.
    ASSERT_EQ(wxWindow::FindFocus(), onBox(eq));

    // T switches between the speed set and 100 % where the map hears it.
    sim.Char('t');
    EXPECT_TRUE(pumpUntil([&] { return keysSeen > 0; }, 2000));
    pumpFor(200);
    // A T typed in the equaliser reaches the focused box but leaves the speed at 600.
    EXPECT_EQ(panel->m_pSpeedSlider->GetValue(), 600);

    focus(panel, panel->m_pFocusSink);
    sim.Char('t');
    // The same key typed in the panel changes the speed to 750, which shows the map does act on T
    // outside the equaliser.
    EXPECT_TRUE(pumpUntil([&] { return panel->m_pSpeedSlider->GetValue() == 750; }, 2000));
}

TEST_F(Equaliser, TheFourHundredBandAtTheTopMakesTheSampleLouder)
{
    REQUIRE_TEMPOVOX();
    // mkdtemp replaces the X's in place, so the array must be writable, not a string literal.
    char folder[] = "/tmp/lyrandel-eq-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    double rms[2] = {0, 0};
    for (bool on : {false, true}) {
        const std::string wav = std::string(folder) + (on ? "/on.wav" : "/off.wav");
        // Both variables are set before the frame is built, so that its audio output writes this
        // run's WAV file instead of playing.
        setenv("XINE_WAVE_OUTPUT", wav.c_str(), 1);
        setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "file", 1);
        makeFrame();
        EQWindow *eq = openEqualiser();
        ASSERT_NE(eq, nullptr);
        if (on)
            click(onBox(eq));
        ASSERT_EQ(mc->iEnableEQ, on);
        // With the switch off the gain is kept but not heard.
        scroll(eq->m_pBandSlider[2], wxEVT_SCROLL_CHANGED, 0);
        ASSERT_NEAR(processorBand(2), 3.98107, 5e-6);
        playSampleVobToTheEnd();
        // A failed ASSERT inside the helper only returns from the helper, so the test checks for
        // it here before reading a WAV file that may be incomplete.
        ASSERT_FALSE(HasFailure());
        frame->Destroy(); // the audio output closes and completes the WAV
        frame = nullptr;
        pumpFor(200);
        Audio audio;
        ASSERT_TRUE(Wav::read(wav, &audio)) << wav;
        // rms is indexed by the bool: 0 for the run with the switch off, 1 for the run with it on.
        rms[on] = middleRms(audio.channel(0));
        std::remove(wav.c_str());
    }
    rmdir(folder);
    ASSERT_GT(rms[0], 0.0);
    // The ratio in dB must be at least 6: for example, 0.05 rising to 0.1 is 20 × log10(2), about
    // 6.02.
    EXPECT_GE(20 * std::log10(rms[1] / rms[0]), 6.0) << rms[0] << " -> " << rms[1];
}

} // namespace

// The main window with its preferences file in a fresh data folder, removed
// again afterwards so that no other test starts from it.
class EqualiserPreferences : public Equaliser {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the preferences file is then removed so every test starts
        // from defaults.
        Equaliser::SetUp();
        InitDataFolder();
        path = PreferencesFilePath();
        ASSERT_FALSE(path.empty());
        std::remove(path.c_str());
    }
    void TearDown() override
    {
        // The file is removed after the base teardown, so even a file written during it does not
        // outlast the test.
        Equaliser::TearDown();
        std::remove(path.c_str());
    }
    void closeMainWindow()
    {
        // Destroy is delayed; the pump lets it finish, and with it the preferences file that the
        // tests read right after.
        frame->Destroy();
        frame = nullptr;
        pumpFor(200);
    }

    std::string path;
};

TEST_F(EqualiserPreferences, GainsSwitchAndPlaceSurviveANewMainWindow)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    EQWindow *eq = openEqualiser();
    ASSERT_NE(eq, nullptr);
    click(onBox(eq));
    // Positions 25, 80 and 40 stand for +6, -7.2 and +2.4 dB, which are the gains 1.99526,
    // 0.436516 and 1.31826 expected in the file.
    scroll(eq->m_pBandSlider[0], wxEVT_SCROLL_CHANGED, 25);
    scroll(eq->m_pBandSlider[4], wxEVT_SCROLL_CHANGED, 80);
    scroll(eq->m_pPreampSlider, wxEVT_SCROLL_CHANGED, 40);
    eq->Move(350, 220);
    ASSERT_TRUE(pumpUntil([eq] { return eq->GetPosition() == wxPoint(350, 220); }, 2000));
    closeEqualiser(eq);
    closeMainWindow();

    const std::string text = readWholeFile(path);
    // Untouched bands are written as 1, and the switch as 1.
    EXPECT_NE(text.find("<EQSettings EQ_1=\"1.99526\" EQ_2=\"1\" EQ_3=\"1\" EQ_4=\"1\" "
                        "EQ_5=\"0.436516\" EQ_6=\"1\" EQ_7=\"1\" EQ_Preamp=\"1.31826\" "
                        "EQ_Enabled=\"1\" />"),
              std::string::npos)
        << text;
    // The place saved is the one the window stood at when it closed.
    EXPECT_NE(text.find("<EQWindowPos x=\"350\" y=\"220\" />"), std::string::npos) << text;

    // A second main window reads the same preferences file, so everything below comes from the
    // file, not from memory.
    makeFrame();
    eq = openEqualiser();
    ASSERT_NE(eq, nullptr);
    EXPECT_TRUE(pumpUntil([eq] { return eq->GetPosition() == wxPoint(350, 220); }, 2000));
    EXPECT_TRUE(onBox(eq)->GetValue());
    EXPECT_EQ(mc->audioProcessor->IntParameter("iEnableEQ"), 1);
    const int positions[7] = {25, 50, 50, 50, 80, 50, 50};
    for (int i = 0; i < EQWindow::kBands; ++i) {
        EXPECT_EQ(eq->m_pBandSlider[i]->GetValue(), positions[i]) << i;
        EXPECT_TRUE(eq->m_pBandSlider[i]->IsEnabled()) << i;
    }
    EXPECT_EQ(eq->m_pPreampSlider->GetValue(), 40);
    // The component gets the restored gain too, not only the slider.
    EXPECT_NEAR(processorBand(0), 1.99526, 5e-6);
}

TEST_F(EqualiserPreferences, AWindowOpenAtTheEndLeavesThePlaceItOpenedAt)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    frame->EQWindowPos = WindowPoint{300, 200};
    EQWindow *eq = openEqualiser();
    ASSERT_NE(eq, nullptr);
    // The window is moved but never closed before the main window goes.
    eq->Move(420, 260);
    pumpFor(100);
    closeMainWindow();
    const std::string text = readWholeFile(path);
    // With the window still open at the end, the place written is the one it opened at, 300,200,
    // not the place it was moved to.
    EXPECT_NE(text.find("<EQWindowPos x=\"300\" y=\"200\" />"), std::string::npos) << text;
}

TEST_F(EqualiserPreferences, HostileGainsInTheFileOpenAWindowWithinItsRange)
{
    REQUIRE_TEMPOVOX();
    // Bands 1, 2, 3, 6 and 7, and the preamp, hold text that overflows or does not read as a
    // finite number; band 4 is negative and band 5 is finite but huge.
    writeWholeFile(path, preferencesFile("    <EQSettings EQ_1=\"nan\" EQ_2=\"1e999\" EQ_3=\"abc\" "
                                         "EQ_4=\"-1\" EQ_5=\"1e300\" EQ_6=\"inf\" EQ_7=\"-nan\" "
                                         "EQ_Preamp=\"nan\" EQ_Enabled=\"1\" />\n"));
    makeFrame();
    EQWindow *eq = openEqualiser();
    ASSERT_NE(eq, nullptr);
    std::vector<wxSlider *> sliders(eq->m_pBandSlider, eq->m_pBandSlider + EQWindow::kBands);
    sliders.push_back(eq->m_pPreampSlider);
    // Whatever the file holds, each slider lands within 0 to 100.
    for (wxSlider *s : sliders) {
        EXPECT_GE(s->GetValue(), 0) << s->GetId();
        EXPECT_LE(s->GetValue(), 100) << s->GetId();
    }
    // What does not read as a number leaves the gain at 0 dB.
    for (int band : {0, 1, 2, 5, 6})
        EXPECT_EQ(eq->m_pBandSlider[band]->GetValue(), 50) << band;
    EXPECT_EQ(eq->m_pPreampSlider->GetValue(), 50);
    // The main window is closed while the test is still running, so the rewritten preferences are
    // removed by TearDown.
    closeMainWindow();
}
