// The real program, driven on the X display as a user drives it: what it
// keeps of a session is on disk when a signal ends it, what the user saves
// explicitly is on disk while it still runs, no save replaces a pipe or a
// device, and the temporaries of killed saves are gone at the next start.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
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
#include "../data/CutSave.h"
#include "RunningProgram.h"
#include "data/DataFolder.h"
#include "engine/Tarvex.h"
#include "loops/LoopFrame.h"
#include "mainwindow/MenuIds.h"
#include "settings/SettingsDialog.h"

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
        closeOwnWindow(); // writes the preferences
        ASSERT_NE(readWholeFile(PreferencesFilePath()).find("<Loop int=\"1\""), std::string::npos)
            << readWholeFile(PreferencesFilePath());
    }

    // Closes the window built here, and waits until the display has seen its
    // windows go: the program's windows have the same titles.
    void closeOwnWindow()
    {
        closeWindow(100);
        ASSERT_TRUE(pumpUntil(
            [&] {
                return !mappedWindowTitled(display, "Lyrandel") &&
                       !mappedWindowTitled(display, "Loop control") &&
                       !mappedWindowTitled(display, LYR_SAMPLE_VOB);
            },
            30000))
            << "the test's own window stays";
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

    void click(Window window, wxPoint at, unsigned button = 1)
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), at.x, at.y, &x, &y,
                              &child);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
    }
    // Types a key, with a modifier (XK_Alt_L, XK_Control_L) held when one is
    // named, into `window`.
    void type(Window window, KeySym key, KeySym modifier = NoSymbol)
    {
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        const KeyCode held = modifier == NoSymbol ? 0 : XKeysymToKeycode(display, modifier);
        const KeyCode code = XKeysymToKeycode(display, key);
        if (held)
            XTestFakeKeyEvent(display, held, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (held)
            XTestFakeKeyEvent(display, held, False, CurrentTime);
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
                type(main, XK_g, XK_Alt_L);
                type(main, XK_a);
                return waitUntil(
                    [&] { return (dialog = mappedWindowTitled(display, "Add Bookmark")) != 0; },
                    std::chrono::seconds(2));
            },
            kWindowWait))
            << "the Go menu's \"Add bookmark...\" brings no dialog";
        ASSERT_TRUE(answerWithReturn(dialog, "Add Bookmark"));
    }

    // Opens the Preferences dialog with Ctrl+, in the program's main window;
    // answers the dialog's window.
    Window openPreferences(Window main)
    {
        Window dialog = 0;
        waitUntil(
            [&] {
                type(main, XK_comma, XK_Control_L);
                return waitUntil(
                    [&] { return (dialog = mappedWindowTitled(display, "Preferences")) != 0; },
                    std::chrono::seconds(5));
            },
            kWindowWait);
        return dialog;
    }

    // Where the middles of controls of the Preferences dialog lie in it: the
    // program's own dialog built here, on the same display and theme, on the
    // page it shows first. Empty when one is missing.
    std::vector<wxPoint> preferencesControlsAt(const std::vector<int> &ids)
    {
        SettingsDialog *dialog = new SettingsDialog(nullptr);
        dialog->Show();
        pumpUntil([&] { return mappedWindowTitled(display, "Preferences") != 0; }, 30000);
        std::vector<wxPoint> points;
        for (const int id : ids)
            if (const wxWindow *control = dialog->FindWindow(id))
                points.push_back(dialog->ScreenToClient(control->GetScreenPosition()) +
                                 control->GetSize() / 2);
        dialog->Destroy();
        pumpUntil([&] { return !mappedWindowTitled(display, "Preferences"); }, 30000);
        if (points.size() != ids.size())
            points.clear();
        return points;
    }

    // Right-clicks the middle of the video; answers whether its menu came.
    bool openVideoMenu(Window main)
    {
        const int before = mappedPopups(display);
        XWindowAttributes a{};
        XGetWindowAttributes(display, main, &a);
        click(main, wxPoint(a.width / 2, a.height / 2), 3);
        return waitUntil([&] { return mappedPopups(display) > before; }, kWindowWait);
    }

    // A next start comes up, plays the medium the last one kept and ends when
    // its window is closed.
    void expectNextStartWorks()
    {
        Program next({});
        ASSERT_GT(next.pid, 0);
        const Window main = waitForWindow("Lyrandel", next);
        ASSERT_NE(main, 0u) << "a next start shows no window";
        EXPECT_NE(waitForWindow(LYR_SAMPLE_VOB, next), 0u) << "the next start plays nothing";
        askToClose(display, main);
        ASSERT_TRUE(next.waitExit(60000)) << "the next start does not end";
        EXPECT_TRUE(WIFEXITED(next.status) && WEXITSTATUS(next.status) == 0) << next.status;
    }

    fs::path runtime;
    Display *display = nullptr;
    wxPoint saveAsAt;
};

// What is open when the signal comes.
enum class Open {
    Nothing,
    NameDialog,  // the loop's name still asked for
    VideoMenu,   // the video's right-click menu, which runs a loop of its own
    Preferences, // the Preferences dialog
    QuitBox,     // Ctrl+Q's close, telling a save that failed
};

// A descriptor, closed when the row ends.
struct Descriptor {
    explicit Descriptor(int opened) : fd(opened) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    const int fd;
};

// Whether a thread of process `pid` sits in write() on its descriptor for
// `path`: a pipe that nobody reads keeps it there for good.
bool threadWaitsWriting(pid_t pid, const std::string &path)
{
    const fs::path process = "/proc/" + std::to_string(pid);
    std::error_code error;
    for (const fs::directory_entry &task : fs::directory_iterator(process / "task", error)) {
        std::ifstream call(task.path() / "syscall");
        long number = -1;
        std::string descriptor;
        if (!(call >> number >> descriptor) || number != SYS_write)
            continue;
        const std::string fd = std::to_string(std::stol(descriptor, nullptr, 16));
        if (fs::read_symlink(process / "fd" / fd, error) == path)
            return true;
    }
    return false;
}

// A sound server that hangs: a program started while this lives sends its
// sound to a pipe that nobody reads, and once that is full, the engine's stop
// at quit waits for good.
struct HangingSound {
    explicit HangingSound(std::string at)
        : path(std::move(at)), made(mkfifo(path.c_str(), 0600) == 0),
          reader(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "file", 1);
        setenv("XINE_WAVE_OUTPUT", path.c_str(), 1);
    }
    ~HangingSound()
    {
        setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "none", 1);
        unsetenv("XINE_WAVE_OUTPUT");
    }
    bool ready() const
    {
        return made && reader.fd >= 0;
    }
    // Whether `program` writes to it and waits.
    bool heldUp(Program &program) const
    {
        return waitUntil(
            [&] { return threadWaitsWriting(program.pid, path) || program.waitExit(0); },
            kWindowWait);
    }
    const std::string path;
    const bool made;
    const Descriptor reader;
};

// Waits for `program`'s main window on `display` and for `sound` to hold the
// program up.
void waitHeldUp(Display *display, Program &program, const HangingSound &sound, Window *main)
{
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(waitUntil(
        [&] { return (*main = mappedWindowTitled(display, "Lyrandel")) || program.waitExit(0); },
        kWindowWait))
        << "no window";
    ASSERT_TRUE(sound.heldUp(program));
    ASSERT_FALSE(program.exited) << "the program ended by itself";
}

struct SignalCase {
    int signal;
    const char *what;
    Open open;
};

TEST_F(SessionEnd, ASignalEndsTheProgramAsCtrlQWithEverythingWritten)
{
    REQUIRE_TEMPOVOX();
    const SignalCase cases[] = {
        {SIGTERM, "TERM", Open::Nothing},
        {SIGINT, "INT", Open::Nothing},
        {SIGHUP, "HUP", Open::Nothing},
        {SIGTERM, "TERM while a dialog runs", Open::NameDialog},
        {SIGTERM, "TERM while the video's menu is open", Open::VideoMenu},
    };
    for (const SignalCase &c : cases) {
        SCOPED_TRACE(c.what);
        prepareSession();
        ASSERT_FALSE(HasFatalFailure());
        Program program({LYR_SAMPLE_VOB});
        ASSERT_GT(program.pid, 0);
        const Window main = waitForWindow("Lyrandel", program);
        ASSERT_NE(main, 0u) << "no window";
        const Window dialog = pressSaveAs(program);
        ASSERT_NE(dialog, 0u) << "\"Save as...\" brings no dialog";
        if (c.open != Open::NameDialog) {
            // The name field has the focus; Return presses the default OK.
            ASSERT_TRUE(answerWithReturn(dialog, "Save new loop"));
        }
        if (c.open == Open::VideoMenu) {
            ASSERT_TRUE(openVideoMenu(main)) << "a right-click brings no menu";
        }

        ASSERT_EQ(kill(program.pid, c.signal), 0);
        ASSERT_TRUE(program.waitExit(60000)) << "the program does not end";
        ASSERT_TRUE(WIFEXITED(program.status)) << "ended by signal " << WTERMSIG(program.status);
        EXPECT_EQ(WEXITSTATUS(program.status), 0);

        // What the next start reads.
        const std::string loops = readWholeFile(discFileIn(loopFolder()));
        EXPECT_NE(loops.find("<Loops"), std::string::npos) << loops;
        EXPECT_EQ(loops.find("<Loop_1 Name=") != std::string::npos, c.open != Open::NameDialog)
            << loops;
        const std::string marks = readWholeFile(discFileIn(bookmarkFolder()));
        EXPECT_NE(marks.find("<LastLocation>"), std::string::npos) << marks;
        EXPECT_NE(marks.find("Name=\"LL\""), std::string::npos) << marks;
        const std::string preferences = readWholeFile(PreferencesFilePath());
        EXPECT_NE(preferences.find(std::string("<LastMediaString string=\"") + LYR_SAMPLE_VOB),
                  std::string::npos)
            << preferences;
        // Nothing of it is left behind to turn the next start away.
        expectNextStartWorks();
    }
}

struct UnwritableCase {
    const char *what;
    Open open;
    bool toldOnStandardError; // else the close's box told it
};

TEST_F(SessionEnd, ASignalsQuitWaitsForNoOneAndTellsAFailedSaveOnStandardError)
{
    REQUIRE_TEMPOVOX();
    openWindow();
    ASSERT_TRUE(playFromCommandLine(LYR_SAMPLE_VOB));
    const std::string key = frame->m_pMediaController->GetDiscName();
    closeOwnWindow();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> files = {BookmarksFilePath(key + ".xml"),
                                            LoopsFilePath(key + ".xml"), PreferencesFilePath()};
    const std::string errors = (runtime / "errors.txt").string();
    const UnwritableCase cases[] = {
        {"TERM", Open::Nothing, true},
        {"TERM with the Preferences dialog open", Open::Preferences, true},
        {"TERM while Ctrl+Q's close tells a failed save", Open::QuitBox, false},
    };
    for (const UnwritableCase &c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string &file : files)
            fs::remove_all(file);
        Program program({LYR_SAMPLE_VOB}, errors);
        ASSERT_GT(program.pid, 0);
        const Window main = waitForWindow("Lyrandel", program);
        ASSERT_NE(main, 0u) << "no window";
        // The panel's title names the medium once it is open and the disc's
        // files are read.
        ASSERT_NE(waitForWindow(LYR_SAMPLE_VOB, program), 0u) << "the file does not open";
        // A folder in each file's place: no save gets through, for root
        // neither. (A reader would move it aside.)
        for (const std::string &file : files)
            fs::create_directories(file + "/in-the-way");
        if (c.open == Open::Preferences) {
            ASSERT_NE(openPreferences(main), 0u) << "Ctrl+, brings no Preferences dialog";
        } else if (c.open == Open::QuitBox) {
            type(main, XK_q, XK_Control_L);
            // The main window hides as it closes: the window of that title
            // is then the box.
            ASSERT_TRUE(waitUntil(
                [&] {
                    const Window shown = mappedWindowTitled(display, "Lyrandel");
                    return shown && shown != main;
                },
                kWindowWait))
                << "Ctrl+Q tells no failed save";
        }

        ASSERT_EQ(kill(program.pid, SIGTERM), 0);
        ASSERT_TRUE(program.waitExit(60000)) << "the program waits";
        ASSERT_TRUE(WIFEXITED(program.status)) << "ended by signal " << WTERMSIG(program.status);
        EXPECT_EQ(WEXITSTATUS(program.status), 0);
        const std::string told = readWholeFile(errors);
        for (const std::string &file : files) {
            const std::string line = "could not write the file " + file + ": Is a directory\n";
            const std::size_t at = told.find(line);
            EXPECT_EQ(at != std::string::npos, c.toldOnStandardError) << told;
            if (at != std::string::npos) {
                EXPECT_EQ(told.find(line, at + 1), std::string::npos) << "told twice: " << told;
            }
        }
    }
}

struct SecondSignalCase {
    int first;
    int second;
    const char *what;
};

TEST_F(SessionEnd, ASecondSignalEndsAQuitThatHangsAtOnce)
{
    REQUIRE_TEMPOVOX();
    const SecondSignalCase cases[] = {
        {SIGTERM, SIGTERM, "TERM, then TERM"},
        {SIGHUP, SIGINT, "HUP, then INT"},
        {SIGINT, SIGHUP, "INT, then HUP"},
    };
    int row = 0;
    for (const SecondSignalCase &c : cases) {
        SCOPED_TRACE(c.what);
        prepareSession();
        ASSERT_FALSE(HasFatalFailure());
        const HangingSound sound((runtime / ("sound" + std::to_string(++row))).string());
        ASSERT_TRUE(sound.ready());
        Program program({LYR_SAMPLE_VOB});
        Window main = 0;
        ASSERT_NO_FATAL_FAILURE(waitHeldUp(display, program, sound, &main));

        ASSERT_EQ(kill(program.pid, c.first), 0);
        // The session is saved first; the window then goes and the quit
        // hangs in the engine's stop.
        const std::string bookmarks = bookmarkFolder();
        std::string marks, preferences;
        EXPECT_TRUE(waitUntil(
            [&] {
                marks = readWholeFile(discFileIn(bookmarks));
                preferences = readWholeFile(PreferencesFilePath());
                return (marks.find("Name=\"LL\"") != std::string::npos &&
                        preferences.find(LYR_SAMPLE_VOB) != std::string::npos &&
                        !mappedWindowTitled(display, "Lyrandel")) ||
                       program.waitExit(0);
            },
            kWindowWait))
            << "saved: " << marks << preferences;
        ASSERT_FALSE(program.exited) << "the quit did not hang: this shows nothing";

        ASSERT_EQ(kill(program.pid, c.second), 0);
        ASSERT_TRUE(program.waitExit(60000)) << "the second signal does not end the program";
        ASSERT_TRUE(WIFSIGNALED(program.status)) << "exit status " << WEXITSTATUS(program.status);
        EXPECT_EQ(WTERMSIG(program.status), c.second);
    }
}

// The disc file of `folder`: a further signal that comes after the first
// one's save may cut the close's second save short, which leaves a temporary
// file beside it until the next start.
std::string discFileAmong(const std::string &folder)
{
    for (const std::string &name : folderEntries(folder))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
            return folder + "/" + name;
    return std::string();
}

struct SignalPairCase {
    int first;
    int second;
    int gapMs; // between the two
    const char *what;
};

TEST_F(SessionEnd, TwoSignalsAtOnceLetTheFirstOnesSaveFinish)
{
    REQUIRE_TEMPOVOX();
    const SignalPairCase cases[] = {
        {SIGTERM, SIGHUP, 0, "TERM and HUP at once, as a session's end sends them"},
        {SIGHUP, SIGTERM, 0, "HUP and TERM at once"},
        {SIGTERM, SIGTERM, 20, "TERM twice, 20 ms apart"},
        {SIGTERM, SIGTERM, 40, "TERM twice, 40 ms apart"},
    };
    for (const SignalPairCase &c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string &file : {loopFolder(), bookmarkFolder(), PreferencesFilePath()})
            fs::remove_all(file);
        Program program({LYR_SAMPLE_VOB});
        ASSERT_GT(program.pid, 0);
        ASSERT_NE(waitForWindow("Lyrandel", program), 0u) << "no window";
        ASSERT_NE(waitForWindow(LYR_SAMPLE_VOB, program), 0u) << "the file does not open";

        ASSERT_EQ(kill(program.pid, c.first), 0);
        if (c.gapMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(c.gapMs));
        ASSERT_EQ(kill(program.pid, c.second), 0);
        ASSERT_TRUE(program.waitExit(60000)) << "the program does not end";
        // The later of the two ends the program once the session is written
        // (which one is later is the process's view: two sent together may
        // come in either order), or it came after the quit was over.
        if (WIFSIGNALED(program.status)) {
            EXPECT_TRUE(WTERMSIG(program.status) == c.first || WTERMSIG(program.status) == c.second)
                << "ended by signal " << WTERMSIG(program.status);
        } else {
            EXPECT_EQ(WEXITSTATUS(program.status), 0);
        }

        // Only the quit writes these.
        const std::string marks = readWholeFile(discFileAmong(bookmarkFolder()));
        EXPECT_NE(marks.find("<Data Name=\"LL\""), std::string::npos) << marks;
        const std::string loops = readWholeFile(discFileAmong(loopFolder()));
        EXPECT_NE(loops.find("<Loops"), std::string::npos) << loops;
        const std::string preferences = readWholeFile(PreferencesFilePath());
        EXPECT_NE(preferences.find(std::string("<LastMediaString string=\"") + LYR_SAMPLE_VOB),
                  std::string::npos)
            << preferences;
    }
}

// Whether the main thread of process `pid` waits on a lock or a condition.
bool mainThreadWaits(pid_t pid)
{
    std::ifstream call("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/syscall");
    long number = -1;
    return (call >> number) && number == SYS_futex;
}

TEST_F(SessionEnd, AFurtherSignalGivesAQuitThatCannotSaveAFewSecondsAtMost)
{
    REQUIRE_TEMPOVOX();
    const HangingSound sound((runtime / "sound").string());
    ASSERT_TRUE(sound.ready());
    Program program({LYR_SAMPLE_VOB});
    Window main = 0;
    ASSERT_NO_FATAL_FAILURE(waitHeldUp(display, program, sound, &main));

    // Ctrl+Q's close stops the engine before it saves: the GUI thread hangs
    // there and never gets to the signal's save.
    type(main, XK_q, XK_Control_L);
    ASSERT_TRUE(waitUntil(
        [&] {
            return (!mappedWindowTitled(display, "Lyrandel") && mainThreadWaits(program.pid)) ||
                   program.waitExit(0);
        },
        kWindowWait))
        << "Ctrl+Q does not close the window";
    ASSERT_FALSE(program.exited) << "the quit did not hang: this shows nothing";

    ASSERT_EQ(kill(program.pid, SIGTERM), 0);
    ASSERT_EQ(kill(program.pid, SIGHUP), 0);
    ASSERT_TRUE(program.waitExit(60000)) << "the further signal waits for good";
    ASSERT_TRUE(WIFSIGNALED(program.status)) << "exit status " << WEXITSTATUS(program.status);
    EXPECT_TRUE(WTERMSIG(program.status) == SIGTERM || WTERMSIG(program.status) == SIGHUP)
        << "ended by signal " << WTERMSIG(program.status);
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

TEST_F(SessionEnd, PreferencesConfirmedWithOkAreOnDiskBeforeAnyClose)
{
    for (const std::string &file : {loopFolder(), bookmarkFolder(), PreferencesFilePath()})
        fs::remove_all(file);
    const std::vector<wxPoint> at = preferencesControlsAt({ID_UseLastWindowPos, wxID_OK});
    ASSERT_EQ(at.size(), 2u) << "no such controls";
    ASSERT_EQ(mappedWindowTitled(display, "Preferences"), 0u) << "the test's own dialog stays";
    Program program({});
    ASSERT_GT(program.pid, 0);
    const Window main = waitForWindow("Lyrandel", program);
    ASSERT_NE(main, 0u) << "no window";

    const Window dialog = openPreferences(main);
    ASSERT_NE(dialog, 0u) << "Ctrl+, brings no Preferences dialog";
    click(dialog, at[0]); // "Open with Last Window Positions", on at first
    click(dialog, at[1]); // OK
    ASSERT_TRUE(waitUntil([&] { return !mappedWindowTitled(display, "Preferences"); }, kWindowWait))
        << "OK does not end the dialog";
    // The program has dealt with the OK when it opens the dialog again.
    ASSERT_NE(openPreferences(main), 0u) << "Ctrl+, brings no Preferences dialog again";

    ASSERT_EQ(kill(program.pid, SIGKILL), 0);
    ASSERT_TRUE(program.waitExit(60000));
    const std::string preferences = readWholeFile(PreferencesFilePath());
    EXPECT_NE(preferences.find("<UseLastWindowPos int=\"0\" />"), std::string::npos) << preferences;
}

// A link to a pipe and a link to a device (both made by mistake, or a link to
// /dev/null while the program runs as root) are not followed into replacing
// them: those saves fail and are told, and a link to a regular file is still
// saved through.
TEST_F(SessionEnd, NoSaveReplacesAPipeOrADeviceBehindALink)
{
    REQUIRE_TEMPOVOX();
    openWindow();
    ASSERT_TRUE(playFromCommandLine(LYR_SAMPLE_VOB));
    const std::string key = frame->m_pMediaController->GetDiscName();
    closeOwnWindow();
    ASSERT_FALSE(HasFatalFailure());
    const std::string preferences = PreferencesFilePath();
    const std::string bookmarks = BookmarksFilePath(key + ".xml");
    const std::string loops = LoopsFilePath(key + ".xml");
    for (const std::string &file : {preferences, bookmarks, loops})
        fs::remove_all(file);
    const std::string pipe = (runtime / "pipe").string();
    const std::string device = (runtime / "device").string();
    const std::string regular = (runtime / "loops.xml").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << "needs root, as CI";
    const std::string errors = (runtime / "errors.txt").string();
    Program program({LYR_SAMPLE_VOB}, errors);
    ASSERT_GT(program.pid, 0);
    ASSERT_NE(waitForWindow("Lyrandel", program), 0u) << "no window";
    // The disc's files are read once the panel names the medium.
    ASSERT_NE(waitForWindow(LYR_SAMPLE_VOB, program), 0u) << "the file does not open";
    ASSERT_EQ(symlink(pipe.c_str(), preferences.c_str()), 0);
    ASSERT_EQ(symlink(device.c_str(), bookmarks.c_str()), 0);
    ASSERT_EQ(symlink(regular.c_str(), loops.c_str()), 0);

    ASSERT_EQ(kill(program.pid, SIGTERM), 0);
    ASSERT_TRUE(program.waitExit(60000)) << "the program does not end";
    ASSERT_TRUE(WIFEXITED(program.status)) << "ended by signal " << WTERMSIG(program.status);
    EXPECT_EQ(WEXITSTATUS(program.status), 0);
    const std::string told = readWholeFile(errors);
    for (const std::string &file : {preferences, bookmarks}) {
        const std::string line = "could not write the file " + file + ": Not a regular file\n";
        const std::size_t at = told.find(line);
        EXPECT_NE(at, std::string::npos) << told;
        EXPECT_EQ(told.find(line, at + 1), std::string::npos) << "told twice: " << told;
    }
    EXPECT_EQ(told.find(loops), std::string::npos) << told;
    struct stat st;
    ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
    ASSERT_EQ(lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) << "the device was replaced";
    for (const std::string &file : {preferences, bookmarks, loops}) {
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << file << " is no longer a link";
    }
    EXPECT_NE(readWholeFile(regular).find("<Loops"), std::string::npos) << readWholeFile(regular);
}

// The temporaries that killed saves left in the data folder, Bookmarks and
// Loops are gone once the next start shows its window; a user's files of
// names like theirs stay (the form of the former temporaries,
// <file>.XXXXXX, cannot be told from a user's name).
TEST_F(SessionEnd, TemporariesOfKilledSavesAreGoneAtTheNextStart)
{
    for (const std::string &file : {loopFolder(), bookmarkFolder(), PreferencesFilePath()})
        fs::remove_all(file);
    const std::vector<std::string> files = {
        PreferencesFilePath(), BookmarksFilePath("Disc_Key.xml"), LoopsFilePath("Disc_Key.xml")};
    std::vector<std::set<std::string>> kept;
    for (const std::string &file : files) {
        const std::string folder = fs::path(file).parent_path().string();
        kept.push_back(folderEntries(folder));
        ASSERT_TRUE(cutSave(file)) << "the save of " << file << " was not cut";
        ASSERT_EQ(folderEntries(folder).size(), kept.back().size() + 1) << "no temporary left";
        // As an earlier version named its temporaries.
        writeWholeFile(file + ".nT97lo", "<?xml version=\"1.0\" ?>\n<Lyr");
        for (const std::string &name : {fs::path(file).filename().string() + ".backup",
                                        std::string(".lyrandel-save-Ab12cd3")}) {
            writeWholeFile(folder + "/" + name, "the user's\n");
            kept.back().insert(name);
        }
    }

    Program program({});
    ASSERT_GT(program.pid, 0);
    const Window main = waitForWindow("Lyrandel", program);
    ASSERT_NE(main, 0u) << "no window";
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(folderEntries(fs::path(files[i]).parent_path().string()), kept[i]) << files[i];
    askToClose(display, main);
    ASSERT_TRUE(program.waitExit(60000)) << "the program does not end";
}

} // namespace
