// The real program, driven on the X display as a user drives it: what it
// keeps of a session is on disk when a signal ends it, and what the user saves
// explicitly is on disk while it still runs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <wx/button.h>

#include "../../support/TempFolder.h"
#include "../../support/WaitUntil.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../TempovoxCheck.h"
#include "RunningProgram.h"
#include "data/DataFolder.h"
#include "loops/LoopFrame.h"
#include "mainwindow/MenuIds.h"

namespace fs = std::filesystem;

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_session_gui");

// Bounds for what a loaded machine may take; the waits end as soon as the
// condition holds.
constexpr auto kWindowWait = std::chrono::seconds(30);

class SessionEnd : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        runtime = fs::temp_directory_path() / ("lyr-session-" + std::to_string(getpid()));
        fs::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        InitDataFolder();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));
        ASSERT_EQ(mappedWindowTitled(display, "Lyrandel"), 0u) << "a player already runs";
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        fs::remove_all(runtime);
        MainWindowFixture::TearDown();
    }

    // A fresh data folder whose preferences show the loop window, and where
    // that window's "Save as..." button lies in it: the program's own window
    // built here, on the same display and theme.
    void prepareSession()
    {
        for (const std::string &file : {loopFolder(), bookmarkFolder(), PreferencesFilePath()})
            fs::remove_all(file);
        openWindow();
        frame->m_pMediaController->loopMode = true;
        const wxWindow *button = frame->m_pLoopFrame->FindWindow(ID_LoopSaveAs);
        ASSERT_NE(button, nullptr);
        saveAsAt = button->GetRect().GetPosition() + button->GetSize() / 2;
        closeWindow(100); // writes the preferences
        ASSERT_NE(readWholeFile(PreferencesFilePath()).find("<Loop int=\"1\""), std::string::npos)
            << readWholeFile(PreferencesFilePath());
    }

    static std::string loopFolder()
    {
        return LoopsFilePath("");
    }
    static std::string bookmarkFolder()
    {
        return BookmarksFilePath("");
    }
    // The one disc file in `folder`, or "".
    static std::string discFileIn(const std::string &folder)
    {
        const auto names = folderEntries(folder);
        return names.size() == 1 ? folder + "/" + *names.begin() : std::string();
    }

    Window waitForWindow(const char *title, Program &program)
    {
        Window window = 0;
        waitUntil(
            [&] { return (window = mappedWindowTitled(display, title)) || program.waitExit(0); },
            kWindowWait);
        return window;
    }

    void click(Window window, wxPoint at)
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), at.x, at.y, &x, &y,
                              &child);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }
    // Types a key, with Alt held when asked, into `window`.
    void type(Window window, KeySym key, bool alt = false)
    {
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        const KeyCode altCode = XKeysymToKeycode(display, XK_Alt_L);
        const KeyCode code = XKeysymToKeycode(display, key);
        if (alt)
            XTestFakeKeyEvent(display, altCode, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (alt)
            XTestFakeKeyEvent(display, altCode, False, CurrentTime);
        XSync(display, False);
    }

    // Presses "Save as..." in the loop window; answers the dialog's window.
    // The button waits for the file to play: it is pressed until the dialog
    // comes.
    Window pressSaveAs(Program &program)
    {
        const Window loops = waitForWindow("Loop control", program);
        if (!loops)
            return 0;
        Window dialog = 0;
        waitUntil(
            [&] {
                click(loops, saveAsAt);
                return (dialog = mappedWindowTitled(display, "Save new loop")) != 0;
            },
            kWindowWait, std::chrono::milliseconds(300));
        return dialog;
    }

    // Types Return into a dialog until it goes; never after it went, when the
    // key would reach the window below.
    bool answerWithReturn(Window dialog, const char *title)
    {
        return waitUntil(
            [&] {
                if (!mappedWindowTitled(display, title))
                    return true;
                type(dialog, XK_Return);
                return waitUntil([&] { return mappedWindowTitled(display, title) == 0; },
                                 std::chrono::seconds(10));
            },
            kWindowWait);
    }

    // Adds a bookmark from the Go menu with the name offered.
    void addBookmark(Window main)
    {
        Window dialog = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                type(main, XK_g, true);
                type(main, XK_a);
                return waitUntil(
                    [&] { return (dialog = mappedWindowTitled(display, "Add Bookmark")) != 0; },
                    std::chrono::seconds(2));
            },
            kWindowWait))
            << "the Go menu's \"Add bookmark...\" brings no dialog";
        ASSERT_TRUE(answerWithReturn(dialog, "Add Bookmark"));
    }

    fs::path runtime;
    Display *display = nullptr;
    wxPoint saveAsAt;
};

struct SignalCase {
    int signal;
    const char *what;
    bool dialogOpen; // the loop's name still asked for when the signal comes
};

TEST_F(SessionEnd, ASignalEndsTheProgramAsCtrlQWithEverythingWritten)
{
    REQUIRE_TEMPOVOX();
    const SignalCase cases[] = {
        {SIGTERM, "TERM", false},
        {SIGINT, "INT", false},
        {SIGHUP, "HUP", false},
        {SIGTERM, "TERM while a dialog runs", true},
    };
    for (const SignalCase &c : cases) {
        SCOPED_TRACE(c.what);
        prepareSession();
        ASSERT_FALSE(HasFatalFailure());
        Program program({LYR_SAMPLE_VOB});
        ASSERT_GT(program.pid, 0);
        ASSERT_NE(waitForWindow("Lyrandel", program), 0u) << "no window";
        const Window dialog = pressSaveAs(program);
        ASSERT_NE(dialog, 0u) << "\"Save as...\" brings no dialog";
        if (!c.dialogOpen) {
            // The name field has the focus; Return presses the default OK.
            ASSERT_TRUE(answerWithReturn(dialog, "Save new loop"));
        }

        ASSERT_EQ(kill(program.pid, c.signal), 0);
        ASSERT_TRUE(program.waitExit(60000)) << "the program does not end";
        ASSERT_TRUE(WIFEXITED(program.status)) << "ended by signal " << WTERMSIG(program.status);
        EXPECT_EQ(WEXITSTATUS(program.status), 0);

        // What the next start reads.
        const std::string loops = readWholeFile(discFileIn(loopFolder()));
        EXPECT_NE(loops.find("<Loops"), std::string::npos) << loops;
        EXPECT_EQ(loops.find("<Loop_1 Name=") != std::string::npos, !c.dialogOpen) << loops;
        const std::string marks = readWholeFile(discFileIn(bookmarkFolder()));
        EXPECT_NE(marks.find("<LastLocation>"), std::string::npos) << marks;
        EXPECT_NE(marks.find("Name=\"LL\""), std::string::npos) << marks;
        const std::string preferences = readWholeFile(PreferencesFilePath());
        EXPECT_NE(preferences.find(std::string("<LastMediaString string=\"") + LYR_SAMPLE_VOB),
                  std::string::npos)
            << preferences;
    }
}

TEST_F(SessionEnd, WhatTheUserSavesIsOnDiskWhileTheProgramRuns)
{
    REQUIRE_TEMPOVOX();
    prepareSession();
    ASSERT_FALSE(HasFatalFailure());
    Program program({LYR_SAMPLE_VOB});
    ASSERT_GT(program.pid, 0);
    const Window main = waitForWindow("Lyrandel", program);
    ASSERT_NE(main, 0u) << "no window";

    const Window dialog = pressSaveAs(program);
    ASSERT_NE(dialog, 0u) << "\"Save as...\" brings no dialog";
    ASSERT_TRUE(answerWithReturn(dialog, "Save new loop"));
    std::string loops;
    EXPECT_TRUE(waitUntil(
        [&] {
            loops = readWholeFile(discFileIn(loopFolder()));
            return loops.find("<Loop_1 Name=") != std::string::npos;
        },
        kWindowWait))
        << loops;

    addBookmark(main);
    if (HasFatalFailure())
        return;
    std::string marks;
    EXPECT_TRUE(waitUntil(
        [&] {
            marks = readWholeFile(discFileIn(bookmarkFolder()));
            return marks.find("<Bookmark_1 Name=") != std::string::npos;
        },
        kWindowWait))
        << marks;

    EXPECT_FALSE(program.waitExit(0)) << "the program ended";
}

} // namespace
