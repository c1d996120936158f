// Media that cannot be opened or read, given to the main window as the
// command line gives them, through the real engine on an X display: the user
// is told once per open, naming the path and the reason, and the menu's and
// the panel's Play and Stop stay disabled while nothing plays, also after a
// disc that played.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>

#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../TempovoxCheck.h"
#include "media/MediaController.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/VideoFrame.h"
#include "panel/ControlFrame.h"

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
    const char *reason; // a part of the message
};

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
            10000))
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

} // namespace
