// Media that cannot be opened or read, given to the main window as the
// command line gives them, through the real engine on an X display: the user
// is told once per open, naming the path and the reason, and the menu's and
// the panel's Play and Stop stay disabled while nothing plays, also after a
// disc that played; a disc whose title set does not open is told again when a
// later window opens it as the last medium.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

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

struct BadMedium {
    const char *name;
    // Makes the medium in the folder; answers the path to open.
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
    {"/dev/null", [](const std::string &) { return std::string("/dev/null"); }, "empty"},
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
            ModalDialogCatcher catcher([](wxDialog *) { return wxID_OK; });
            frame->OpenFromCommandLine(wxString::FromUTF8(path.c_str()));
            ASSERT_TRUE(pumpUntil([&catcher] { return !catcher.messageBoxes().empty(); }, 10000))
                << "nothing was said";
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

// The folder is kept as the last medium: a later window opens it on its own
// and tells the same, once.
TEST_F(OpenFailure, ADiscWhoseTitleSetDoesNotOpenIsToldAgainAsTheLastMedium)
{
    REQUIRE_TEMPOVOX();
    InitDataFolder();
    fs::remove(PreferencesFilePath());
    TempFolder temp;
    const std::string path = discWithTitleSet(temp.path(), nullptr);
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
        EXPECT_NE(box.message.Find("VTS_01_0.IFO"), wxNOT_FOUND) << box.message;
    }
    pumpFor(2500);
    EXPECT_EQ(catcher.messageBoxes().size(), 2u);
    EXPECT_FALSE(frame->m_pMediaController->IsPlaying());
    EXPECT_EQ(frame->m_pControlFrame->GetTitle().ToStdString(), "Unknown disc");
    // The windows of the tests after this one start with nothing pending.
    closeWindow(300);
    fs::remove(PreferencesFilePath());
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
