// Media that cannot be opened or read, given to the main window as the
// command line gives them, through the real engine on an X display: the user
// is told once per open, naming the path and the reason, and the menu's and
// the panel's Play and Stop stay disabled while nothing plays, also after a
// disc that played; a disc whose title set does not open is told again when a
// later window opens it as the last medium. A named pipe never holds the window.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../TempovoxCheck.h"
#include "data/DataFolder.h"
#include "media/MediaController.h"
#include "mainwindow/MenuIds.h"
#include "media/MediaMrl.h"
#include "mainwindow/VideoFrame.h"
#include "panel/ControlFrame.h"
#include "platform/ScreenMonitors.h"

namespace fs = std::filesystem;

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_openfailure_gui");

void writeRandomBytes(const std::string &path, std::size_t count)
{
    std::mt19937 random(7);
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < count; ++i)
        out.put(static_cast<char>(random() & 0xff));
}

// A UNIX socket left in the file system at path; false when it cannot be made.
bool makeSocket(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return bound;
}

// Frees a window that waits in the open of a named pipe in the folder, so
// that the test fails by its own bound instead of hanging: when the window
// has not spoken in time, it opens each pipe's writing end, which ends a
// reader's wait.
class PipeRescue {
public:
    explicit PipeRescue(const std::string &folder)
    {
        std::error_code error;
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder, error))
            if (entry.is_fifo(error))
                m_pipes.push_back(entry.path().string());
        if (!m_pipes.empty())
            m_thread = std::thread([this] { watch(); });
    }
    ~PipeRescue()
    {
        finish();
    }
    // Stops watching; answers whether the window had to be freed.
    bool finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_rescued;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_done; }))
            return;
        m_rescued = true;
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; }))
            for (const std::string &pipe : m_pipes) {
                const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    close(fd);
            }
    }

    std::vector<std::string> m_pipes;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_rescued{false};
    std::thread m_thread;
};

struct BadMedium {
    const char *name;
    // Makes the medium in the folder; answers the path to open ("" when it
    // could not be made).
    std::string (*make)(const std::string &folder);
    const char *reason;         // a part of the message
    const char *also = nullptr; // another part, when there is one
};

// A copy of the menus disc whose title set's IFO and BUP are both replaced
// by `write` (or removed, without it).
std::string discWithTitleSet(const std::string &folder, void (*write)(const std::string &path))
{
    fs::copy(LYR_MENUS_DISC, folder + "/disc", fs::copy_options::recursive);
    for (const char *name : {"/disc/VIDEO_TS/VTS_01_0.IFO", "/disc/VIDEO_TS/VTS_01_0.BUP"}) {
        fs::remove(folder + name);
        if (write)
            write(folder + name);
    }
    return folder + "/disc";
}

// A copy of the menus disc whose IFO `name` is cut to `bytes` (0: to half its
// size), its BUP whole: a copy that was interrupted. The IFO's header still
// reads, its tables do not.
std::string discWithIfoCut(const std::string &folder, const char *name, std::uintmax_t bytes)
{
    fs::copy(LYR_MENUS_DISC, folder + "/disc", fs::copy_options::recursive);
    const std::string ifo = folder + "/disc/VIDEO_TS/" + name;
    fs::resize_file(ifo, bytes ? bytes : fs::file_size(ifo) / 2);
    return folder + "/disc";
}

const BadMedium kBadMedia[] = {
    {"random bytes as the IFO",
     [](const std::string &folder) {
         fs::create_directories(folder + "/disc/VIDEO_TS");
         writeRandomBytes(folder + "/disc/VIDEO_TS/VIDEO_TS.IFO", 20000);
         return folder + "/disc";
     },
     "could not be read"},
    {"random bytes named .vob",
     [](const std::string &folder) {
         writeRandomBytes(folder + "/random.vob", 200000);
         return folder + "/random.vob";
     },
     "not a DVD"},
    {"an empty folder",
     [](const std::string &folder) {
         fs::create_directories(folder + "/empty");
         return folder + "/empty";
     },
     "not a DVD"},
    {"an empty VIDEO_TS",
     [](const std::string &folder) {
         fs::create_directories(folder + "/disc/VIDEO_TS");
         return folder + "/disc";
     },
     "could not be read"},
    {"a missing path", [](const std::string &folder) { return folder + "/missing.vob"; },
     "not found"},
    {"a named pipe named .VOB",
     [](const std::string &folder) {
         mkfifo((folder + "/PIPE.VOB").c_str(), 0600);
         return folder + "/PIPE.VOB";
     },
     "not a regular file"},
    {"a UNIX socket",
     [](const std::string &folder) {
         const std::string path = folder + "/s.vob";
         return makeSocket(path) ? path : std::string();
     },
     "not a regular file"},
    {"/dev/null", [](const std::string &) { return std::string("/dev/null"); },
     "not a regular file"},
    {"a named pipe as the disc's IFO",
     [](const std::string &folder) {
         fs::copy(LYR_SAMPLE_DISC, folder + "/disc", fs::copy_options::recursive);
         fs::remove(folder + "/disc/VIDEO_TS/VIDEO_TS.IFO");
         mkfifo((folder + "/disc/VIDEO_TS/VIDEO_TS.IFO").c_str(), 0600);
         return folder + "/disc";
     },
     "could not be read"},
    {"a disc folder without its title's VOB",
     [](const std::string &folder) {
         fs::copy(LYR_SAMPLE_DISC, folder + "/disc", fs::copy_options::recursive);
         fs::remove(folder + "/disc/VIDEO_TS/VTS_01_1.VOB");
         return folder + "/disc";
     },
     "not found"},
    {"a disc folder without its title set's IFO and BUP",
     [](const std::string &folder) { return discWithTitleSet(folder, nullptr); }, "not found",
     "/disc/VIDEO_TS/VTS_01_0.IFO"},
    {"a disc folder whose title set's IFO and BUP are empty",
     [](const std::string &folder) {
         return discWithTitleSet(folder,
                                 [](const std::string &path) { writeRandomBytes(path, 0); });
     },
     "could not be read", "/disc/VIDEO_TS/VTS_01_0.IFO"},
    {"a disc folder whose title set's IFO and BUP are random bytes",
     [](const std::string &folder) {
         return discWithTitleSet(folder,
                                 [](const std::string &path) { writeRandomBytes(path, 12288); });
     },
     "could not be read", "/disc/VIDEO_TS/VTS_01_0.IFO"},
    {"a disc folder whose title set's IFO is cut to 2048 bytes, its BUP whole",
     [](const std::string &folder) { return discWithIfoCut(folder, "VTS_01_0.IFO", 2048); },
     "could not be read", "/disc/VIDEO_TS/VTS_01_0.IFO"},
    {"a disc folder whose title set's IFO is cut to half its size, its BUP whole",
     [](const std::string &folder) { return discWithIfoCut(folder, "VTS_01_0.IFO", 0); },
     "could not be read", "/disc/VIDEO_TS/VTS_01_0.IFO"},
    // An abort inside the navigator's open before.
    {"a disc folder whose own IFO is cut to 2048 bytes, its BUP whole",
     [](const std::string &folder) { return discWithIfoCut(folder, "VIDEO_TS.IFO", 2048); },
     "could not be read", "/disc/VIDEO_TS/VIDEO_TS.IFO"},
    {"a disc folder whose own IFO is cut to half its size, its BUP whole",
     [](const std::string &folder) { return discWithIfoCut(folder, "VIDEO_TS.IFO", 0); },
     "could not be read", "/disc/VIDEO_TS/VIDEO_TS.IFO"},
};

class OpenFailure : public MainWindowFixture {
protected:
    // Plays the sample disc until the panel shows it.
    void playDisc()
    {
        frame->OpenFromCommandLine(LYR_SAMPLE_DISC);
        ControlFrame *panel = frame->m_pControlFrame;
        ASSERT_TRUE(pumpUntil(
            [&] {
                frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
                return frame->m_pMediaController->IsPlaying() &&
                       panel->GetTitle() != "Unknown disc" &&
                       panel->m_pPlayButton->GetLabel() == "Pause";
            },
            20000))
            << "the disc does not play";
    }
};

TEST_F(OpenFailure, EachBadMediumIsToldOnceWithItsPathAndNothingPlays)
{
    REQUIRE_TEMPOVOX();
    openWindow();
    MediaController *c = frame->m_pMediaController;
    ControlFrame *panel = frame->m_pControlFrame;
    for (const BadMedium &medium : kBadMedia) {
        for (const bool discBefore : {false, true}) {
            SCOPED_TRACE(std::string(medium.name) + (discBefore ? ", a disc playing before" : ""));
            if (discBefore)
                playDisc();
            TempFolder temp;
            const std::string path = medium.make(temp.path());
            ASSERT_FALSE(path.empty()) << "the medium could not be made";
            PipeRescue rescue(temp.path());
            ModalDialogCatcher catcher([](wxDialog *) { return wxID_OK; });
            frame->OpenFromCommandLine(wxString::FromUTF8(path.c_str()));
            const auto told = [&catcher] { return !catcher.messageBoxes().empty(); };
            const bool said = pumpUntil(told, 10000);
            if (rescue.finish()) {
                // The freed window's box comes late: to the catcher, not to the screen.
                pumpUntil(told, 10000);
                FAIL() << "the window waited in the open of a named pipe";
            }
            ASSERT_TRUE(said) << "nothing was said";
            const ModalDialogCatcher::MessageBox box = catcher.messageBoxes().front();
            EXPECT_EQ(box.caption, "Lyrandel");
            EXPECT_NE(box.message.Find(wxString::FromUTF8(path.c_str())), wxNOT_FOUND)
                << box.message;
            EXPECT_NE(box.message.Find(medium.reason), wxNOT_FOUND) << box.message;
            if (medium.also) {
                EXPECT_NE(box.message.Find(medium.also), wxNOT_FOUND) << box.message;
            }
            // Long enough for a try about once a second to bring the box back.
            pumpFor(2500);
            EXPECT_EQ(catcher.messageBoxes().size(), 1u);
            EXPECT_FALSE(c->IsPlaying());
            frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_Play));
            EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_Stop));
            // The panel shows what the controller has: nothing that plays.
            panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            EXPECT_FALSE(panel->m_pPlayButton->IsEnabled());
            EXPECT_FALSE(panel->m_pStopButton->IsEnabled());
            EXPECT_EQ(panel->m_pPlayButton->GetLabel().ToStdString(), "Play");
            EXPECT_EQ(panel->GetTitle().ToStdString(), "Unknown disc");
        }
    }
}

struct UnopenedDisc {
    const char *name;
    std::string (*make)(const std::string &folder);
    const char *file; // the file the box names
};

const UnopenedDisc kUnopenedDiscs[] = {
    {"its title set's IFO and BUP missing",
     [](const std::string &folder) { return discWithTitleSet(folder, nullptr); }, "VTS_01_0.IFO"},
    {"its title set's IFO cut to 2048 bytes, its BUP whole",
     [](const std::string &folder) { return discWithIfoCut(folder, "VTS_01_0.IFO", 2048); },
     "VTS_01_0.IFO"},
    // Before, every start aborted until the preferences were edited by hand.
    {"its own IFO cut to 2048 bytes, its BUP whole",
     [](const std::string &folder) { return discWithIfoCut(folder, "VIDEO_TS.IFO", 2048); },
     "VIDEO_TS.IFO"},
};

// The folder is kept as the last medium: a later window opens it on its own
// and tells the same, once.
TEST_F(OpenFailure, ADiscWhoseTablesDoNotReadIsToldAgainAsTheLastMedium)
{
    REQUIRE_TEMPOVOX();
    InitDataFolder();
    for (const UnopenedDisc &set : kUnopenedDiscs) {
        SCOPED_TRACE(set.name);
        fs::remove(PreferencesFilePath());
        TempFolder temp;
        const std::string path = set.make(temp.path());
        const wxString wide = wxString::FromUTF8(path.c_str());
        ModalDialogCatcher catcher([](wxDialog *) { return wxID_OK; });
        openWindow();
        frame->OpenFromCommandLine(wide);
        ASSERT_TRUE(pumpUntil([&catcher] { return catcher.messageBoxes().size() == 1; }, 10000))
            << "nothing was said";
        closeWindow(300);

        openWindow();
        ASSERT_TRUE(pumpUntil([&catcher] { return catcher.messageBoxes().size() == 2; }, 10000))
            << "the last medium was not told";
        for (const ModalDialogCatcher::MessageBox &box : catcher.messageBoxes()) {
            EXPECT_NE(box.message.Find(wide), wxNOT_FOUND) << box.message;
            EXPECT_NE(box.message.Find(set.file), wxNOT_FOUND) << box.message;
        }
        pumpFor(2500);
        EXPECT_EQ(catcher.messageBoxes().size(), 2u);
        EXPECT_FALSE(frame->m_pMediaController->IsPlaying());
        EXPECT_EQ(frame->m_pControlFrame->GetTitle().ToStdString(), "Unknown disc");
        // The windows of the tests after this one start with nothing pending.
        closeWindow(300);
        fs::remove(PreferencesFilePath());
    }
}

// Lets the message box the code under test runs show on the screen, notes
// where it stands once the window system has placed it, and closes it.
class BoxMeasure : public wxTimer {
public:
    wxRect box;
    bool placed = false;
    wxString message;

    int onEnter(wxDialog *dialog)
    {
        const auto *messageBox = dynamic_cast<wxMessageDialogBase *>(dialog);
        if (!messageBox)
            return wxID_CANCEL;
        m_dialog = dialog;
        message = messageBox->GetMessage();
        m_since = std::chrono::steady_clock::now();
        Start(30);
        return wxID_NONE;
    }
    void Notify() override
    {
        GtkWidget *widget = m_dialog ? m_dialog->GetHandle() : nullptr;
        if (!widget)
            return;
        if (gtk_widget_get_mapped(widget)) {
            GdkRectangle r{};
            gdk_window_get_frame_extents(gtk_widget_get_window(widget), &r);
            const wxRect now(r.x, r.y, r.width, r.height);
            // Placed and sized: the same twice in a row.
            placed = now == box && !now.IsEmpty();
            box = now;
        }
        if (!placed && std::chrono::steady_clock::now() - m_since < std::chrono::seconds(30))
            return;
        Stop();
        m_dialog = nullptr;
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
    }

private:
    wxDialog *m_dialog = nullptr;
    std::chrono::steady_clock::time_point m_since;
};

struct LongPath {
    const char *name;
    // Makes a path of about 3800 bytes in the folder, of names of 250 bytes.
    std::string (*make)(const std::string &folder);
    const char *shownEnd; // what the box's path adds to the one given
    int mostBytes;        // what the box says the path may take
};

std::string longFolder(const std::string &folder)
{
    std::string path = folder;
    for (char c = 'a'; path.size() < 3500; ++c)
        path += "/" + std::string(250, c);
    return path;
}

const LongPath kLongPaths[] = {
    {"a folder holding a VIDEO_TS",
     [](const std::string &folder) {
         const std::string path = longFolder(folder);
         fs::create_directories(path + "/VIDEO_TS");
         return path;
     },
     "/VIDEO_TS", int(kMaxMrlBytes - kMaxMrlSuffixBytes - 5)},
    {"a file", [](const std::string &folder) { return longFolder(folder) + "/title.vob"; }, "",
     int(kMaxMrlBytes)},
};

TEST_F(OpenFailure, APathTooLongIsToldAsGivenInABoxThatFitsTheMonitor)
{
    REQUIRE_TEMPOVOX();
    openWindow();
    for (const LongPath &c : kLongPaths) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const std::string narrow = c.make(temp.path());
        const wxString path = wxString::FromUTF8(narrow.c_str());
        BoxMeasure measure;
        ModalDialogCatcher catcher(
            [&measure](wxDialog *dialog) { return measure.onEnter(dialog); });
        frame->OpenFromCommandLine(path);
        ASSERT_EQ(catcher.dialogCount(), 1);
        ASSERT_TRUE(measure.placed) << "the box never showed";

        wxString joined = measure.message;
        joined.Replace("\n", "");
        const wxString head = wxString::Format("(at most %d bytes):", c.mostBytes);
        EXPECT_NE(joined.Find(head + path.Left(40)), wxNOT_FOUND) << measure.message;
        EXPECT_TRUE(joined.EndsWith(path.Right(40) + c.shownEnd)) << measure.message;
        EXPECT_EQ(measure.message.Find("dvd:"), wxNOT_FOUND);

        const MonitorRect m = MonitorNearest(measure.box.x + measure.box.width / 2,
                                             measure.box.y + measure.box.height / 2);
        EXPECT_TRUE(wxRect(m.x, m.y, m.width, m.height).Contains(measure.box))
            << "box " << measure.box.x << "," << measure.box.y << " " << measure.box.width << "x"
            << measure.box.height << " on a monitor of " << m.width << "x" << m.height;
    }
}

} // namespace
