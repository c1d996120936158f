// The main window's input side on a real X display: full screen on and off,
// keys through the video surface, the popup menu, the drop target, and the
// sample disc's menu driven by a real click and by the keyboard.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <X11/Xlib.h>

#include "panel/ControlFrame.h"
#include "mainwindow/DnDFile.h"
#include "../GuiTestSupport.h"
#include "mainwindow/KeyboardMap.h"
#include "InputWindowFixture.h"
#include "media/MediaController.h"
#include "mainwindow/MenuIds.h"
#include "../TempovoxCheck.h"
#include "mainwindow/VideoCanvas.h"
#include "mainwindow/VideoFrame.h"
#include "platform/NativeWindow.h"

namespace {

// The toolkit, started once for the whole run.
const bool toolkitAdded = AddToolkitEnvironment("player_input_gui");

// Gives the X input focus to the control panel and the panel its focus sink,
// as a click on one of its controls leaves it.
void focusPanel(VideoFrame *frame)
{
    ControlFrame *panel = frame->m_pControlFrame;
    // A connection of its own, apart from the toolkit's. XSync waits until the server has handled
    // the focus request before that connection closes.
    Display *d = XOpenDisplay(nullptr);
    XSetInputFocus(d, NativeWindowId(panel), RevertToParent, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    // Only after the X focus has moved does the toolkit focus go to the sink. The 100 ms pump lets
    // the resulting focus events arrive.
    panel->m_pFocusSink->SetFocus();
    pumpFor(100);
}

// The monitor the test display offers.
wxRect firstMonitor()
{
    // Full-screen geometry is compared with this first monitor's rectangle.
    return wxDisplay(0u).GetGeometry();
}

TEST_F(InputWindow, FullScreenOnAndOffWithTheToolWindows)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    ASSERT_NE(frame->m_pControlFrame, nullptr);
    EXPECT_TRUE(frame->m_pControlFrame->IsShown());
    // Kept to check the saved position now and the restored rectangle after leaving full screen.
    const wxRect windowed = frame->GetRect();

    frame->ToggleFullScreen();
    // The pump lets the resize and the other pending events be handled before the checks.
    pumpFor(300);
    EXPECT_TRUE(frame->m_bFullScreen);
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_EQ(frame->GetScreenRect(), firstMonitor());
    EXPECT_EQ(frame->Canvas()->GetSize(), firstMonitor().GetSize());
    EXPECT_EQ(frame->m_pMediaController->VideoWindowInfo().fullScreen, 1);
    EXPECT_TRUE(frame->m_bCursorHidden);
    EXPECT_TRUE(frame->Canvas()->GetCursor().IsOk()); // the blank cursor
    EXPECT_FALSE(frame->m_pControlFrame->IsShown());
    // The saved rectangle is the windowed one.
    EXPECT_EQ(frame->MainWindowPos.x, windowed.x);
    EXPECT_EQ(frame->MainWindowPos.w, windowed.width);
    EXPECT_EQ(frame->MainWindowPos.h, windowed.height);

    frame->ToggleFullScreen();
    pumpFor(300);
    EXPECT_FALSE(frame->m_bFullScreen);
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_EQ(frame->GetRect(), windowed);
    EXPECT_EQ(frame->m_pMediaController->VideoWindowInfo().fullScreen, 0);
    EXPECT_FALSE(frame->m_bCursorHidden);
    // Out of full screen the canvas has no cursor of its own set again.
    EXPECT_FALSE(frame->Canvas()->GetCursor().IsOk());
    EXPECT_TRUE(frame->m_pControlFrame->IsShown());
}

TEST_F(InputWindow, EscapeInTheVideoSurfaceSwitchesFullScreen)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    focusWindow(frame);
    // The Escape must arrive through the canvas, so the test stops here if the canvas lacks the
    // focus.
    ASSERT_EQ(wxWindow::FindFocus(), frame->Canvas());
    wxUIActionSimulator sim;
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(pumpUntil([this] { return frame->m_bFullScreen; }, 3000));
    EXPECT_EQ(s_heldKeyCount, 0); // the key-up reached the map
    // Focus is given again, so that the second Escape also goes to the canvas.
    focusWindow(frame);
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(pumpUntil([this] { return !frame->m_bFullScreen; }, 3000));
}

TEST_F(InputWindow, LosingTheFocusEndsAHeldKey)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    // Deactivating the window clears the count, and so does leaving the application, sent through
    // wxTheApp.
    s_heldKeyCount = 1; // a key went down here and came up elsewhere
    wxActivateEvent deactivate(wxEVT_ACTIVATE, false);
    frame->ProcessWindowEvent(deactivate);
    EXPECT_EQ(s_heldKeyCount, 0);
    s_heldKeyCount = 1;
    wxActivateEvent leaveApp(wxEVT_ACTIVATE_APP, false);
    wxTheApp->ProcessEvent(leaveApp);
    EXPECT_EQ(s_heldKeyCount, 0);
}

TEST_F(InputWindow, PopupMenuIsACopyOfTheGoMenuWithFullScreen)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    const size_t goItems = frame->m_pGoMenu->GetMenuItemCount();
    // The first pass is windowed. It then switches to full screen, so the second pass checks that
    // the "Full Screen" item is checked.
    for (int fullScreen = 0; fullScreen < 2; ++fullScreen) {
        wxMenu *popup = frame->CreatePopupMenu();
        // The popup holds every Go item, then a separator, then "Full Screen".
        ASSERT_EQ(popup->GetMenuItemCount(), goItems + 2);
        for (size_t i = 0; i < goItems; ++i) {
            const wxMenuItem *from = frame->m_pGoMenu->FindItemByPosition(i);
            const wxMenuItem *copy = popup->FindItemByPosition(i);
            EXPECT_EQ(copy->GetId(), from->GetId());
            EXPECT_EQ(copy->GetItemLabel(), from->GetItemLabel());
            EXPECT_EQ(copy->IsSubMenu(), from->IsSubMenu());
            if (from->IsSubMenu()) {
                EXPECT_EQ(copy->GetSubMenu()->GetMenuItemCount(),
                          from->GetSubMenu()->GetMenuItemCount());
            }
        }
        EXPECT_TRUE(popup->FindItemByPosition(goItems)->IsSeparator());
        const wxMenuItem *full = popup->FindItemByPosition(goItems + 1);
        EXPECT_EQ(full->GetId(), ID_FullScreen);
        EXPECT_EQ(full->GetItemLabel(), "&Full Screen");
        EXPECT_TRUE(full->IsCheck());
        EXPECT_EQ(full->IsChecked(), fullScreen == 1);
        // The popup belongs to the caller. The check after the loop shows that building it copied
        // the Go items rather than taking them out of the Go menu.
        delete popup;
        if (fullScreen == 0)
            frame->ToggleFullScreen();
    }
    EXPECT_EQ(frame->m_pGoMenu->GetMenuItemCount(), goItems);
}

// Chooses the last item of the menu that is up ("&Full Screen" of the
// popup) with the keyboard, once the menu has opened.
class LastItemChooser : public wxTimer {
public:
    void Notify() override
    {
        wxUIActionSimulator sim;
        // Sent while the popup is up; the test expects Up then Return to reach its last item.
        sim.Char(WXK_UP);
        sim.Char(WXK_RETURN);
    }
};

TEST_F(InputWindow, RightClickShowsTheCursorAndThePopupSwitchesFullScreenOff)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    const size_t goItems = frame->m_pGoMenu->GetMenuItemCount();
    frame->ToggleFullScreen();
    pumpFor(300);
    ASSERT_TRUE(frame->m_bCursorHidden);
    bool opened = false;
    // Records that the popup opened. Skip leaves the frame's own handling of the event in place.
    frame->Bind(wxEVT_MENU_OPEN, [&opened](wxMenuEvent &event) {
        opened = true;
        event.Skip();
    });
    LastItemChooser chooser;
    // Fires once after 500 ms, from the loop that pumpUntil runs, giving the right-clicked popup
    // time to open.
    chooser.StartOnce(500);
    wxUIActionSimulator sim;
    sim.MouseMove(960, 540);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(pumpUntil([&opened] { return opened; }, 3000));
    EXPECT_TRUE(pumpUntil([this] { return !frame->m_bFullScreen; }, 3000));
    EXPECT_FALSE(frame->m_bCursorHidden);
    // The Go menu is left as it was after the popup closes.
    EXPECT_EQ(frame->m_pGoMenu->GetMenuItemCount(), goItems);
}

TEST_F(DiscMenu, AClickOnTheSecondButtonPlaysTitle2)
{
    REQUIRE_TEMPOVOX();
    ASSERT_TRUE(openInMenu());
    const TarvexRect r = TarvexReadPicture(frame->m_pMediaController->VideoWindowInfo());
    // The middle of button 2 (x 400-599, y 360-439 of 720x576) on the screen.
    const int x = r.left + (r.right - r.left) * 500 / 720;
    const int y = r.top + (r.bottom - r.top) * 400 / 576;
    // The simulator works in screen coordinates, not canvas ones.
    const wxPoint screen = frame->Canvas()->ClientToScreen(wxPoint(x, y));
    wxUIActionSimulator sim;
    // Up to ten tries, each waiting a second for title 2 to be announced.
    EXPECT_TRUE(untilTitle2([&] {
        sim.MouseMove(screen);
        // The move is delivered before the press, so the click lands over the button.
        pumpFor(50);
        sim.MouseClick();
    }));
}

TEST_F(DiscMenu, RightArrowAndEnterPlayTitle2)
{
    REQUIRE_TEMPOVOX();
    ASSERT_TRUE(openInMenu());
    focusWindow(frame);
    wxUIActionSimulator sim;
    EXPECT_TRUE(untilTitle2([&] {
        // Right moves to the second button, and Enter activates it.
        sim.Char(WXK_RIGHT);
        pumpFor(50);
        sim.Char(WXK_RETURN);
    }));
    EXPECT_EQ(s_heldKeyCount, 0);
}

TEST_F(DiscMenu, RightArrowAndEnterTypedInThePanelPlayTitle2)
{
    REQUIRE_TEMPOVOX();
    ASSERT_TRUE(openInMenu());
    focusPanel(frame);
    // Here the keys start in the panel's focus sink, not the canvas, yet must still reach the
    // disc.
    ASSERT_EQ(wxWindow::FindFocus(), frame->m_pControlFrame->m_pFocusSink);
    wxUIActionSimulator sim;
    EXPECT_TRUE(untilTitle2([&] {
        sim.Char(WXK_RIGHT);
        pumpFor(50);
        sim.Char(WXK_RETURN);
    }));
    EXPECT_EQ(s_heldKeyCount, 0);
}

TEST_F(InputWindow, DropsOtherThanAVobAreIgnored)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    auto *target = dynamic_cast<DnDFile *>(frame->Canvas()->GetDropTarget());
    ASSERT_NE(target, nullptr);
    const int before = frame->LastMediaType;
    // An empty drop is accepted and opens nothing.
    EXPECT_TRUE(target->OnDropFiles(0, 0, wxArrayString()));
    wxArrayString names;
    names.Add("/tmp/clip.mpg");
    names.Add(LYR_SAMPLE_VOB); // only the first name is looked at
    EXPECT_TRUE(target->OnDropFiles(0, 0, names));
    // The first name is not a VOB, so the drop is accepted without changing the media type or
    // storing a path.
    EXPECT_EQ(frame->LastMediaType, before);
    EXPECT_TRUE(frame->LastUsedVOBPath.empty());
}

// Drags a file onto a point of the screen the way a file manager does
// (XDND version 5, text/uri-list), from a window of its own connection.
// Answers whether the drop finished.
bool dropFileAt(const std::string &path, int rootX, int rootY, int ms)
{
    // A separate connection, so the drag comes from another client, as a file manager's would.
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const Window root = DefaultRootWindow(d);
    auto atom = [d](const char *name) { return XInternAtom(d, name, False); };
    const Atom aware = atom("XdndAware"), selection = atom("XdndSelection");
    const Atom uriList = atom("text/uri-list"), copy = atom("XdndActionCopy");

    // The top-level window under the point that takes drops.
    Window target = 0;
    {
        Window child = 0, from = root;
        int x = 0, y = 0;
        // Walks down from the root: each step finds the child of "from" under the point. It stops
        // at the first window carrying XdndAware, or when no child is left.
        while (XTranslateCoordinates(d, root, from, rootX, rootY, &x, &y, &child) && child) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(d, child, aware, 0, 1, False, AnyPropertyType, &type, &format,
                                   &count, &after, &data) == Success &&
                data) {
                XFree(data);
                // A missing property reads back with type None.
                if (type != None) {
                    target = child;
                    break;
                }
            }
            from = child;
        }
    }
    if (!target) {
        XCloseDisplay(d);
        return false;
    }

    // A 1x1 window owns XdndSelection, so the target asks it for the dropped data.
    const Window source = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, selection, source, CurrentTime);
    auto send = [&](const char *type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        // Every XDND message carries the source window in l[0]. The other four longs depend on the
        // message.
        e.xclient.data.l[0] = static_cast<long>(source);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(d, target, False, NoEventMask, &e);
        XFlush(d);
    };
    // The version goes in the top byte of l[1], and the single offered type in l[2].
    send("XdndEnter", 5L << 24, static_cast<long>(uriList), 0, 0);
    // The root position is packed as x in the high 16 bits and y in the low 16. Copy is the
    // requested action.
    send("XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
         static_cast<long>(copy));

    const std::string uri = "file://" + path + "\r\n";
    bool dropped = false, finished = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Polls every 10 ms until XdndFinished arrives or the time runs out.
    while (!finished && std::chrono::steady_clock::now() < end) {
        if (!XPending(d)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus") && !dropped) {
            // Bit 0 of l[1] tells whether the target accepts. Only the first status is acted on,
            // because "dropped" blocks any repeat drop.
            if (!(e.xclient.data.l[1] & 1))
                break; // the point does not take drops
            send("XdndDrop", 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
            finished = true;
        } else if (e.type == SelectionRequest) {
            const XSelectionRequestEvent &r = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            reply.xselection.property = None;
            if (r.target == uriList) {
                XChangeProperty(d, r.requestor, r.property, uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(uri.data()),
                                static_cast<int>(uri.size()));
                reply.xselection.property = r.property;
            }
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
        }
    }
    XDestroyWindow(d, source);
    XCloseDisplay(d);
    // True only once XdndFinished has come back.
    return finished;
}

TEST_F(InputWindow, AVobDraggedOntoThePictureOpens)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    const wxPoint centre = frame->Canvas()->ClientToScreen(
        wxPoint(frame->Canvas()->GetSize().x / 2, frame->Canvas()->GetSize().y / 2));
    std::atomic<bool> finished{false};
    // The drag blocks while waiting on X events, so it runs on its own thread while this thread
    // pumps the toolkit. The flag is atomic because both threads touch it.
    std::thread dragger([&] { finished = dropFileAt(LYR_SAMPLE_VOB, centre.x, centre.y, 5000); });
    MediaController *c = frame->m_pMediaController;
    EXPECT_TRUE(pumpUntil(
        [this, c] {
            return frame->LastMediaType == 2 && c->isOpen && c->GetStatus() == TarvexStatusPlaying;
        },
        8000));
    EXPECT_TRUE(pumpUntil([&finished] { return finished.load(); }, 5000));
    // Joined before the locals it captured go out of scope.
    dragger.join();
    EXPECT_EQ(frame->LastUsedVOBPath, LYR_SAMPLE_VOB);
}

TEST_F(InputWindow, KeysInTheVideoSurfaceReachThePanelAndTheFocusStays)
{
    REQUIRE_TEMPOVOX();
    ASSERT_TRUE(openAndPlay(LYR_SAMPLE_VOB));
    MediaController *c = frame->m_pMediaController;
    focusWindow(frame);
    wxUIActionSimulator sim;

    sim.Char(' '); // pause, which is a stop that remembers the position
    EXPECT_TRUE(pumpUntil([c] { return c->GetStatus() == TarvexStatusStopped; }, 3000));
    EXPECT_EQ(wxWindow::FindFocus(), frame->Canvas());
    EXPECT_TRUE(frame->m_pControlFrame->m_bTakeFocus);

    // An arrow steps the position slider; its release ends the step.
    wxSlider *slider = frame->m_pControlFrame->PositionSlider();
    const int before = slider->GetValue();
    sim.Char(WXK_RIGHT);
    // One arrow press moves the slider by exactly one step.
    EXPECT_TRUE(pumpUntil([slider, before] { return slider->GetValue() == before + 1; }, 3000));
    pumpFor(100);
    // Releasing the key ended the step, and no key is left counted as held.
    EXPECT_FALSE(frame->m_pControlFrame->m_bPositionDragging);
    EXPECT_EQ(s_heldKeyCount, 0);
    EXPECT_EQ(wxWindow::FindFocus(), frame->Canvas());

    sim.Char(' ');
    // A second space resumes playback.
    EXPECT_TRUE(pumpUntil([c] { return c->GetStatus() == TarvexStatusPlaying; }, 3000));
}

TEST(DropNames, VobInAnyCase)
{
    // The extension is matched in any letter case. A bare "vob" has no extension, and ".vob" in a
    // directory name does not count.
    EXPECT_TRUE(IsVobFileName("/media/MOVIE.VOB"));
    EXPECT_TRUE(IsVobFileName("a.vob"));
    EXPECT_TRUE(IsVobFileName("b.VoB"));
    EXPECT_FALSE(IsVobFileName("clip.mpg"));
    EXPECT_FALSE(IsVobFileName("vob"));
    EXPECT_FALSE(IsVobFileName("/x.vob/file"));
}

TEST_F(InputWindow, InFullScreenTheCursorAndPanelHideAfterAQuietSpell)
{
    REQUIRE_TEMPOVOX();
    ASSERT_TRUE(openAndPlay(LYR_SAMPLE_VOB));
    frame->ToggleFullScreen();
    pumpFor(300);
    focusWindow(frame);
    wxUIActionSimulator sim;

    // Motion brings the cursor back; resting in the middle hides it again.
    sim.MouseMove(900, 500);
    // Two moves make real motion even if the pointer already rested at the second point.
    sim.MouseMove(960, 540);
    EXPECT_TRUE(pumpUntil([this] { return !frame->m_bCursorHidden; }, 3000));
    // Once the pointer stays still, the cursor hides again within three seconds and the panel
    // stays hidden.
    EXPECT_TRUE(pumpUntil([this] { return frame->m_bCursorHidden; }, 3000));
    EXPECT_FALSE(frame->m_pControlFrame->IsShown());

    // The bottom edge of the monitor brings the tool windows back.
    const wxRect monitor = firstMonitor();
    // GetBottom is the monitor's last pixel row, y + height - 1.
    sim.MouseMove(monitor.x + monitor.width / 2, monitor.GetBottom());
    EXPECT_TRUE(pumpUntil([this] { return frame->m_pControlFrame->IsShown(); }, 3000));
}

} // namespace
