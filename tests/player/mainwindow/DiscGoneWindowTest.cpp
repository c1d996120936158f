// A disc folder that goes away while it plays (a disk pulled, a folder moved),
// through the real window and the real engine on an X display: Next then
// asks the navigator for a title set it can no longer open. Playback ends,
// the user is told once with the path, the keys and buttons still work, and
// the loops the player keeps are written at quit.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../TempovoxCheck.h"
#include "InputWindowFixture.h"
#include "data/DataFolder.h"
#include "loops/LoopFrame.h"
#include "media/MediaController.h"
#include "mainwindow/VideoFrame.h"
#include "panel/ControlFrame.h"

namespace fs = std::filesystem;

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_discgone_gui");

struct Removal {
    const char *name;
    void (*apply)(const std::string &disc);
};

const Removal kRemovals[] = {
    {"renamed", [](const std::string &disc) { fs::rename(disc, disc + "-moved"); }},
    {"deleted", [](const std::string &disc) { fs::remove_all(disc); }},
};

class DiscGone : public MainWindowFixture {
protected:
    // A click as the button itself sends it.
    static void press(wxButton *button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
};

TEST_F(DiscGone, PlaybackEndsTheUserIsToldAndThePlayerGoesOn)
{
    REQUIRE_TEMPOVOX();
    InitDataFolder();
    for (const Removal &removal : kRemovals) {
        SCOPED_TRACE(removal.name);
        TempFolder temp;
        // The menus disc: two titles in one title set, title 1 from first play.
        const std::string disc = temp.path() + "/disc";
        fs::copy(LYR_MENUS_DISC, disc, fs::copy_options::recursive);
        const wxString wide = wxString::FromUTF8(disc.c_str());

        openWindow();
        MediaController *c = frame->m_pMediaController;
        ControlFrame *panel = frame->m_pControlFrame;
        frame->OpenFromCommandLine(wide);
        ASSERT_TRUE(pumpUntil(
            [&] {
                panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
                int ms = 0;
                return c->IsPlaying() && c->GetPosition(&ms) && ms > 1000 &&
                       panel->m_pNextButton->IsEnabled();
            },
            20000))
            << "the disc does not play";
        const std::string loopFile = LoopsFilePath(c->GetDiscName() + ".xml");
        fs::remove(loopFile);
        frame->m_pLoopFrame->loops.records.emplace_back("kept loop", 1, -1, 1000, 2000, 30000);

        removal.apply(disc);
        ModalDialogCatcher catcher([](wxDialog *) { return wxID_OK; });
        // Next about once a second, as a user would, until the player speaks.
        for (int i = 0; i < 20 && catcher.messageBoxes().empty(); ++i) {
            press(panel->m_pNextButton);
            pumpUntil([&catcher] { return !catcher.messageBoxes().empty(); }, 1000);
        }
        ASSERT_EQ(catcher.messageBoxes().size(), 1u) << "nothing was said";
        const ModalDialogCatcher::MessageBox box = catcher.messageBoxes().front();
        EXPECT_EQ(box.caption, "Lyrandel");
        EXPECT_NE(box.message.Find(wide), wxNOT_FOUND) << box.message;
        EXPECT_TRUE(pumpUntil([c] { return !c->IsPlaying(); }, 10000)) << "it still plays";

        // Every button and the keys that reach the disc's navigator.
        for (wxButton *button : {panel->m_pNextButton, panel->m_pPrevButton, panel->m_pPlayButton,
                                 panel->m_pStopButton}) {
            press(button);
            pumpFor(200);
        }
        focusWindow(frame);
        wxUIActionSimulator sim;
        for (int key : {WXK_UP, WXK_DOWN, WXK_LEFT, WXK_RIGHT, WXK_RETURN, WXK_SPACE}) {
            sim.Char(key);
            pumpFor(200);
        }
        EXPECT_EQ(catcher.messageBoxes().size(), 1u);
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);

        // The player goes on to the next medium.
        EXPECT_TRUE(playFromCommandLine(LYR_SAMPLE_VOB)) << "the next medium does not play";
        closeWindow(300);
        EXPECT_NE(readWholeFile(loopFile).find("Name=\"kept loop\""), std::string::npos)
            << "the loops were not saved: " << readWholeFile(loopFile);
    }
}

} // namespace
