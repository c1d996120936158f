// The tool windows beside the main window on a real X display: where the
// keyboard focus lands at start-up, so that the keys reach the keyboard map.
#include <gtest/gtest.h>

#include <string>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <X11/Xlib.h>

#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../TempovoxCheck.h"
#include "data/DataFolder.h"
#include "loops/LoopFrame.h"
#include "loops/MyNumericLoopTextCtrl.h"
#include "media/MediaController.h"
#include "mainwindow/VideoFrame.h"
#include "panel/ControlFrame.h"
#include "platform/NativeWindow.h"

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_toolwindows_gui");

// Gives the X input focus to a top-level window, as a window manager does
// with the window that asked for it; the toolkit chooses nothing here.
void giveInputFocus(wxWindow *window)
{
    Display *d = XOpenDisplay(nullptr);
    XSetInputFocus(d, NativeWindowId(window), RevertToParent, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    pumpFor(200);
}

class ToolWindows : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        InitDataFolder();
        ASSERT_FALSE(PreferencesFilePath().empty());
    }
    // Starts the player as the program does, with the loop mode of the last
    // run, and plays the sample file.
    bool startPlaying(bool loopMode)
    {
        writeWholeFile(PreferencesFilePath(),
                       std::string("<?xml version=\"1.0\" ?>\n<QuorvelDVDPlayer>\n"
                                   "    <Loop int=\"") +
                           (loopMode ? "1" : "0") + "\" />\n</QuorvelDVDPlayer>\n");
        frame = new VideoFrame("Lyrandel");
        frame->Show();
        frame->ShowStartupStatus();
        // The pointer rests over the picture, away from the tool windows.
        const wxRect r = frame->GetScreenRect();
        wxUIActionSimulator().MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        frame->OpenFromCommandLine(LYR_SAMPLE_VOB);
        MediaController *c = frame->m_pMediaController;
        return pumpUntil([c] { return c->isOpen && c->GetStatus() == TarvexStatusPlaying; }, 8000);
    }
    // Whether the main window is gone.
    bool mainWindowClosed()
    {
        return !wxTopLevelWindows.Find(frame);
    }
};

TEST_F(ToolWindows, WithLoopOnAtStartTheKeysTypedInTheLoopWindowReachTheKeyboardMap)
{
    REQUIRE_TEMPOVOX();
    ASSERT_TRUE(startPlaying(true));
    LoopFrame *loops = frame->m_pLoopFrame;
    ASSERT_TRUE(frame->m_pMediaController->loopMode);
    ASSERT_TRUE(loops->IsShown());
    giveInputFocus(loops);

    // No button of the window holds the focus: a key would press it.
    EXPECT_EQ(wxWindow::FindFocus(), static_cast<wxWindow *>(loops->focusSink));
    wxUIActionSimulator sim;
    MediaController *c = frame->m_pMediaController;
    sim.Char(' ');
    EXPECT_TRUE(pumpUntil([c] { return c->GetStatus() == TarvexStatusStopped; }, 3000))
        << "Space did not pause";

    int preferences = 0;
    {
        ModalDialogCatcher catcher([&preferences](wxDialog *dialog) {
            if (dialog->GetTitle() == "Preferences")
                ++preferences;
            return wxID_CANCEL;
        });
        sim.Char(',', wxMOD_CONTROL);
        pumpUntil([&preferences] { return preferences > 0; }, 3000);
    }
    EXPECT_EQ(preferences, 1) << "Ctrl+, did not open the preferences";

    giveInputFocus(loops);
    sim.Char('q', wxMOD_CONTROL);
    EXPECT_TRUE(pumpUntil([this] { return mainWindowClosed(); }, 5000)) << "Ctrl+Q did not quit";
    if (mainWindowClosed())
        frame = nullptr;
}

TEST_F(ToolWindows, WithLoopOffAtStartTheKeysTypedInThePanelReachTheKeyboardMap)
{
    REQUIRE_TEMPOVOX();
    ASSERT_TRUE(startPlaying(false));
    ControlFrame *panel = frame->m_pControlFrame;
    ASSERT_FALSE(frame->m_pLoopFrame->IsShown());
    giveInputFocus(panel);

    EXPECT_EQ(wxWindow::FindFocus(), static_cast<wxWindow *>(panel->m_pFocusSink));
    MediaController *c = frame->m_pMediaController;
    wxUIActionSimulator sim;
    sim.Char(' ');
    EXPECT_TRUE(pumpUntil([c] { return c->GetStatus() == TarvexStatusStopped; }, 3000))
        << "Space did not pause";
    sim.Char('q', wxMOD_CONTROL);
    EXPECT_TRUE(pumpUntil([this] { return mainWindowClosed(); }, 5000)) << "Ctrl+Q did not quit";
    if (mainWindowClosed())
        frame = nullptr;
}

} // namespace
