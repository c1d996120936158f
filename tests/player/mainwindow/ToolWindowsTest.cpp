// The tool windows beside the main window on a real X display: where the
// keyboard focus lands at start-up, so that the keys reach the keyboard map,
// and the icon every window carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <X11/Xatom.h>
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

// The top-level X window that holds the window's client area.
Window topLevelOf(Display *d, wxWindow *window)
{
    Window w = NativeWindowId(window);
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return w;
        w = parent;
    }
}

// The sizes of the icons the window offers the window manager (_NET_WM_ICON:
// width, height, then width x height ARGB pixels, for each icon), and the
// pixel (3, 16) of the 32-pixel one, on the disc.
struct WindowIcons {
    std::vector<int> sizes;
    unsigned long pixel = 0;
};

WindowIcons iconsOf(wxWindow *window)
{
    WindowIcons icons;
    Display *d = XOpenDisplay(nullptr);
    const Window w = topLevelOf(d, window);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (w &&
        XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 20, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const unsigned long *values = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i + 2 <= count;) {
            const unsigned long width = values[i], height = values[i + 1];
            if (width == 0 || width != height || i + 2 + width * height > count)
                break;
            icons.sizes.push_back(static_cast<int>(width));
            if (width == 32)
                icons.pixel = values[i + 2 + 16 * 32 + 3] & 0xffffffffUL;
            i += 2 + width * height;
        }
    }
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return icons;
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

TEST_F(ToolWindows, TheMainWindowAndTheToolWindowsCarryThePlayersIcon)
{
    REQUIRE_TEMPOVOX();
    ASSERT_TRUE(startPlaying(true));
    pumpFor(200);
    const std::vector<int> sizes = {16, 32, 48};
    wxTopLevelWindow *windows[] = {frame, frame->m_pControlFrame, frame->m_pLoopFrame};
    for (wxTopLevelWindow *window : windows) {
        SCOPED_TRACE(window->GetTitle().utf8_str().data());
        const WindowIcons icons = iconsOf(window);
        EXPECT_EQ(icons.sizes, sizes);
        // Opaque, the disc's blue: our own picture, not the toolkit's.
        EXPECT_EQ(icons.pixel, 0xff2a7fa8UL);
    }
}

} // namespace
