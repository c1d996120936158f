// The player's windows on a real X display: the menu bar, raising a window by
// its title, the main window playing a file, and the program itself started
// twice.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "../../support/TempFolder.h"
#include "../../support/WaitUntil.h"
#include "../GuiTestSupport.h"
#include "data/DataFolder.h"
#include "../MainWindowFixture.h"
#include "media/MediaController.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/OpenRetryGate.h"
#include "mainwindow/PlayerMenus.h"
#include "../TempovoxCheck.h"
#include "RunningProgram.h"
#include "mainwindow/VideoCanvas.h"
#include "mainwindow/VideoFrame.h"
#include "platform/SingleInstance.h"

namespace fs = std::filesystem;

namespace {

// The toolkit, started once for the whole run.
const bool toolkitAdded = AddToolkitEnvironment("player_gui");

// An item id, its expected label (with the & mnemonic and any tab-separated accelerator), and its
// expected help text.
struct ItemCase {
    int id;
    const char *label;
    const char *help;
};

TEST(PlayerMenus, SevenMenusWithTheirItems)
{
    PlayerMenus m = BuildPlayerMenus(1);
    wxMenuBar *bar = m.menuBar;
    ASSERT_EQ(bar->GetMenuCount(), 7u);
    const char *titles[] = {"&File", "&Edit", "&Controls", "&Go", "&Audio", "&Video", "&Help"};
    // GetMenuLabel keeps the & mnemonic, so the titles are compared with it.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);

    const ItemCase items[] = {
        {ID_OpenDvd, "O&pen DVD...\tCtrl+Shift+O", ""},
        {ID_OpenVob, "&Open VOB File...\tCtrl+O", ""},
        {ID_Exit, "E&xit\tCtrl+Q", "Quit this program"},
        {ID_EditBookmarks, "&Bookmarks...\tCtrl+B", ""},
        {ID_Equalizer, "&EQ...\tCtrl+D", ""},
        {ID_Preferences, "&Preferences...\tCtrl+,", ""},
        {ID_Play, "&Play", ""},
        {ID_Stop, "&Stop", ""},
        {ID_Eject, "&Eject\tCtrl+E", ""},
        {ID_NavigationMenu, "Navigation", ""},
        {ID_NavResume, "Resume", ""},
        {ID_NavAngle, "Angle", ""},
        {ID_TitleMenu, "&Title", ""},
        {ID_ChapterMenu, "&Chapter", ""},
        {ID_AddBookmark, "&Add bookmark...", ""},
        {ID_BookmarksMenu, "&Bookmarks", ""},
        {ID_AudioTracksMenu, "&Audio Tracks", ""},
        {ID_AngleMenu, "&Angle", ""},
        {ID_SubtitlesMenu, "&Subtitles", ""},
        {ID_DeinterlaceMenu, "&Deinterlace", ""},
        {ID_DeinterlaceBest, "B&est", ""},
        {ID_FullScreen, "&Full Screen", ""},
        {ID_Help, "&Help...\tF1", ""},
        {ID_WebSite, "&Quorvel Web Site...", ""},
        {ID_VersionHistory, "&Version History...", ""},
        {ID_CheckForUpdates, "&Check for Updates...", ""},
        {ID_About, "&About...", "Show about dialog"},
    };
    // wxMenuBar::FindItem also searches submenus, so nested items such as ID_NavResume are found
    // by id alone.
    for (const ItemCase &c : items) {
        wxMenuItem *item = bar->FindItem(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->GetItemLabel(), c.label) << c.id;
        // Items with stock ids get the toolkit's own help when theirs is empty.
        if (*c.help || !wxIsStockID(c.id)) {
            EXPECT_EQ(item->GetHelp(), c.help) << c.id;
        }
    }
    // Navigation is a submenu item whose own menu holds seven entries.
    EXPECT_TRUE(bar->FindItem(ID_NavigationMenu)->IsSubMenu());
    EXPECT_EQ(m.navigationMenu->GetMenuItemCount(), 7u);
    // The deinterlace modes form a radio group that starts with Good checked.
    EXPECT_TRUE(bar->FindItem(ID_DeinterlaceGood)->IsRadio());
    EXPECT_TRUE(bar->IsChecked(ID_DeinterlaceGood));
    EXPECT_FALSE(bar->IsChecked(ID_DeinterlaceOff));
    // The bar was never attached to a frame, so the test owns it; wxMenuBar deletes the menus it
    // holds.
    delete bar;
}

TEST(OpenRetryGate, AFailedOpenWaitsASecond)
{
    OpenRetryGate gate;
    EXPECT_TRUE(gate.mayTry(5000));
    // After failed(5000) the gate refuses until 6000: 5999 is still refused, and waitMs(5400)
    // gives 6000 − 5400 = 600.
    gate.failed(5000);
    EXPECT_FALSE(gate.mayTry(5000));
    EXPECT_FALSE(gate.mayTry(5999));
    EXPECT_EQ(gate.waitMs(5400), 600u);
    EXPECT_TRUE(gate.mayTry(6000));
    // 0xFFFFFF00 lies 256 below 2^32, so a time of 100 is only 356 ms later and still refused.
    // 0xFFFFFF00 + 1000 wraps to 744, exactly 1000 ms later, and is allowed.
    gate.failed(0xFFFFFF00u); // across the clock's wrap
    EXPECT_FALSE(gate.mayTry(100));
    EXPECT_TRUE(gate.mayTry(0xFFFFFF00u + 1000u));
    gate.reset();
    // reset() clears the failure, so even its own time is allowed again.
    EXPECT_TRUE(gate.mayTry(0xFFFFFF00u));
}

TEST(OpenRetryGate, AGivenUpOpenWaitsForTheNextMedium)
{
    OpenRetryGate gate;
    // Once the gate has given up, no time passes it, not even 100 pauses later; only reset() opens
    // it again.
    gate.giveUp();
    EXPECT_TRUE(gate.givenUp());
    EXPECT_FALSE(gate.mayTry(0));
    EXPECT_FALSE(gate.mayTry(OpenRetryGate::kPauseMs * 100));
    gate.reset();
    EXPECT_FALSE(gate.givenUp());
    EXPECT_TRUE(gate.mayTry(0));
}

// A client that sees what is sent to the root window, as a window manager does.
class RootWatcher {
public:
    RootWatcher() : display(XOpenDisplay(nullptr))
    {
        // Requests for activation are sent to the root with substructure masks, so selecting
        // SubstructureNotify on the root delivers them here. XSync makes the selection take effect
        // before the code under test sends anything.
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
    }
    ~RootWatcher()
    {
        XCloseDisplay(display);
    }

    // Waits for a _NET_ACTIVE_WINDOW request; answers the window it names.
    Window activationRequest(int ms)
    {
        const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        Window requested = 0;
        // Drains every pending event, dropping the others, and stops at the first
        // _NET_ACTIVE_WINDOW message.
        const auto seen = [&] {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == ClientMessage && event.xclient.message_type == active) {
                    // In an activation request, the window field names the window to activate.
                    requested = event.xclient.window;
                    return true;
                }
            }
            return false;
        };
        // Polls every 10 ms until the time is up; 0 comes back if no request arrived.
        waitUntil(seen, std::chrono::milliseconds(ms), std::chrono::milliseconds(10));
        return requested;
    }

    Display *display;
};

TEST(RaiseWindowByTitle, FindsTheWindowAndAsksForItsActivation)
{
    RootWatcher watcher;
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 50, 50, 0, 0, 0);
    XStoreName(d, w, "LyrRaiseProbe");
    XMapWindow(d, w);
    XSync(d, False);

    // The probe is mapped and titled, so it is found, and the watcher must see a request naming
    // exactly w.
    EXPECT_TRUE(RaiseWindowByTitle("LyrRaiseProbe"));
    EXPECT_EQ(watcher.activationRequest(2000), w);
    EXPECT_FALSE(RaiseWindowByTitle("LyrRaiseProbe-none"));

    // An unmapped window that no window manager keeps is nobody's to raise.
    XUnmapWindow(d, w);
    XSync(d, False);
    EXPECT_FALSE(RaiseWindowByTitle("LyrRaiseProbe"));
    XDestroyWindow(d, w);
    XCloseDisplay(d);
}

class MainWindow : public MainWindowFixture {};

TEST_F(MainWindow, OpensTitledWithTheMenusAndPlaysAFile)
{
    REQUIRE_TEMPOVOX();
    frame = new VideoFrame("Lyrandel");
    frame->Show();
    frame->ShowStartupStatus();
    EXPECT_EQ(frame->GetTitle(), "Lyrandel");
    ASSERT_NE(frame->GetMenuBar(), nullptr);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuCount(), 7u);
    EXPECT_EQ(frame->Canvas()->StatusText(), "Waiting for a DVD");
    int w = 0, h = 0;
    wxDisplaySize(&w, &h);
    // The window takes 70% of the display in each direction, truncated: on 1920×1080 that is
    // 1344×756.
    EXPECT_EQ(frame->GetSize(), wxSize(int(0.7f * float(w)), int(0.7f * float(h))));
    EXPECT_EQ(frame->GetPosition().y, 40);
    MediaController *c = frame->m_pMediaController;
    // The canvas gives the controller a native window before any medium is opened.
    EXPECT_NE(c->VideoWindowInfo().window, 0u);

    frame->OpenFromCommandLine(LYR_SAMPLE_VOB);
    // A file opens as type 2; the folder case below gives type 1.
    EXPECT_EQ(frame->LastMediaType, 2);
    ASSERT_TRUE(
        pumpUntil([c] { return c->isOpen && c->GetStatus() == TarvexStatusPlaying; }, 5000));
    EXPECT_EQ(frame->Canvas()->StatusText(), "");
    EXPECT_TRUE(pumpUntil([frame = frame] { return frame->m_nLastPosition > 200; }, 5000));
}

TEST_F(MainWindow, AFileThatDoesNotOpenIsAnnouncedAndKeptPending)
{
    REQUIRE_TEMPOVOX();
    // Every modal dialog is answered with OK, so the failure message cannot block the test;
    // exactly one message box is expected.
    ModalDialogCatcher catcher([](wxDialog *) { return wxID_OK; });
    frame = new VideoFrame("Lyrandel");
    frame->Show();
    frame->OpenFromCommandLine("/nonexistent/missing.vob");
    EXPECT_TRUE(pumpUntil([&catcher] { return catcher.messageBoxes().size() == 1; }, 5000));
    EXPECT_FALSE(frame->m_pMediaController->isOpen);
    EXPECT_EQ(frame->Canvas()->StatusText(), "Please open a file or DVD");
}

TEST_F(MainWindow, AFolderOnTheCommandLineOpensAsAVideoTsFolder)
{
    REQUIRE_TEMPOVOX();
    frame = new VideoFrame("Lyrandel");
    frame->OpenFromCommandLine(LYR_SAMPLE_DISC);
    EXPECT_EQ(frame->LastMediaType, 1);
    // A folder argument becomes a dvd:/ address of its VIDEO_TS subfolder.
    EXPECT_EQ(frame->LastMediaString, wxString("dvd:/") + LYR_SAMPLE_DISC + "/VIDEO_TS");
}

TEST(Program, ASecondStartRaisesTheFirstAndEnds)
{
    REQUIRE_TEMPOVOX();
    // A folder per test process holds the program's single-instance lock, so the two starts meet
    // each other and no other test's program. With no audio driver, no sound device is needed.
    const fs::path runtime =
        fs::temp_directory_path() / ("lyr-program-" + std::to_string(getpid()));
    fs::create_directories(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "none", 1);

    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    // A player already mapped here would take the second start's raise request and hide the
    // result.
    ASSERT_EQ(mappedWindowTitled(d, "Lyrandel"), 0u) << "a player already runs on this display";

    Program first({LYR_SAMPLE_VOB});
    ASSERT_GT(first.pid, 0);
    Window window = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // waitExit(50) serves as the 50 ms pause between lookups, and it ends the loop if the first
    // start dies.
    while (!window && std::chrono::steady_clock::now() < end && !first.waitExit(50))
        window = mappedWindowTitled(d, "Lyrandel");
    ASSERT_NE(window, 0u) << "the first start shows no window";

    // The watcher selects its events before the second start runs, so that start's activation
    // request cannot be missed.
    RootWatcher watcher;
    Program second({});
    ASSERT_TRUE(second.waitExit(10000)) << "the second start keeps running";
    EXPECT_TRUE(WIFEXITED(second.status));
    EXPECT_EQ(watcher.activationRequest(1000), window);
    // A zero wait only checks, so the first start must still be running right after the second
    // ends.
    const bool firstEnded = first.waitExit(0);
    if (firstEnded)
        ADD_FAILURE() << "the first start ended";

    // Closing the window ends the program cleanly: playback stops and the
    // engine is taken down.
    askToClose(d, window);
    ASSERT_TRUE(first.waitExit(10000)) << "the program does not end when its window closes";
    EXPECT_TRUE(WIFEXITED(first.status));
    EXPECT_EQ(WEXITSTATUS(first.status), 0);
    XCloseDisplay(d);
    fs::remove_all(runtime);
}

// What the command line opens, seen in the preferences the program writes at
// its end: one argument, relative to the current folder, opens by its
// absolute path; two arguments open nothing.
TEST(Program, OneArgumentOpensByItsAbsolutePathAndTwoOpenNothing)
{
    REQUIRE_TEMPOVOX();
    const fs::path runtime =
        fs::temp_directory_path() / ("lyr-program-args-" + std::to_string(getpid()));
    fs::create_directories(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "none", 1);
    InitDataFolder();
    // The file is removed before each case, so its text can only come from that case's write at
    // exit.
    const std::string preferences = PreferencesFilePath();
    ASSERT_FALSE(preferences.empty());

    const fs::path vob(LYR_SAMPLE_VOB);
    const fs::path folder = vob.parent_path();
    const std::string name = vob.filename().string();
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::string lastMedium; // as the preferences file writes it
    };
    const Case cases[] = {
        {"a name in the current folder",
         {name},
         "<LastMediaString string=\"" + vob.string() + "\""},
        {"a path through ..",
         {"../" + folder.filename().string() + "/" + name},
         "<LastMediaString string=\"" + vob.string() + "\""},
        {"two arguments", {vob.string(), vob.string()}, "<LastMediaString string=\"\""},
    };
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const fs::path here = fs::current_path();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(preferences);
        ASSERT_EQ(mappedWindowTitled(d, "Lyrandel"), 0u) << "a player already runs";
        // The child is started in the sample's folder, so the relative arguments resolve there.
        // The test's own folder is restored right after.
        fs::current_path(folder);
        Program program(c.args);
        fs::current_path(here);
        ASSERT_GT(program.pid, 0);
        Window window = 0;
        ASSERT_TRUE(waitUntil(
            [&] { return (window = mappedWindowTitled(d, "Lyrandel")) || program.waitExit(0); },
            std::chrono::seconds(10)));
        ASSERT_NE(window, 0u) << "no window";
        askToClose(d, window);
        ASSERT_TRUE(program.waitExit(10000)) << "the program does not end";
        const std::string text = readWholeFile(preferences);
        // Both relative forms must be kept as the absolute path of the sample, and two arguments
        // must keep an empty string.
        EXPECT_NE(text.find(c.lastMedium), std::string::npos) << text;
    }
    XCloseDisplay(d);
    fs::remove_all(runtime);
}

} // namespace
