// A disc folder that goes away while it plays (a disk pulled, a folder moved),
// through the real window and the real engine on an X display: Next then
// asks the navigator for a title set it can no longer open. Playback ends,
// the user is told once with the path, the keys and buttons still work, and
// the loops the player keeps are written at quit. The same when the folder is
// rewritten or swapped for another disc while it plays, with no key pressed:
// the navigator must read nothing of the files that are no longer the disc's,
// and Ctrl+Q then ends the window cleanly with the session saved.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../TempovoxCheck.h"
#include "InputWindowFixture.h"
#include "data/DataFolder.h"
#include "loops/LoopFrame.h"
#include "media/MediaController.h"
#include "mainwindow/MenuIds.h"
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

// What happens to the chapter disc's folder at about 3 s of play.
struct Change {
    const char *name;
    void (*apply)(const std::string &disc);
    int titles; // of the disc then at the path; 0 when none opens there
    // The file named when the user opens the path again with File > Open DVD
    // (nullptr: not tried).
    const char *reopenNames = nullptr;
};

const Change kChanges[] = {
    // As a copy tool writing the folder again does.
    {"its title set's IFO cut to 2048 bytes",
     [](const std::string &disc) { fs::resize_file(disc + "/VIDEO_TS/VTS_01_0.IFO", 2048); }, 0},
    // Opened again, it aborted in the navigator's open.
    {"its own IFO cut to 2048 bytes",
     [](const std::string &disc) { fs::resize_file(disc + "/VIDEO_TS/VIDEO_TS.IFO", 2048); }, 0,
     "/VIDEO_TS/VIDEO_TS.IFO"},
    {"moved away", [](const std::string &disc) { fs::rename(disc, disc + "-moved"); }, 0},
    // The sample disc: a menu whose second button plays a title the first
    // disc lacks.
    {"swapped for another disc",
     [](const std::string &disc) {
         fs::rename(disc, disc + "-moved");
         fs::copy(LYR_SAMPLE_DISC, disc, fs::copy_options::recursive);
     },
     2},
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
    bool windowClosed() const
    {
        return !wxTopLevelWindows.Find(frame);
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

TEST_F(DiscGone, AFolderChangedWhileItPlaysIsToldOnceAndCtrlQEndsTheWindowWithTheSessionSaved)
{
    REQUIRE_TEMPOVOX();
    InitDataFolder();
    for (const Change &change : kChanges) {
        SCOPED_TRACE(change.name);
        fs::remove(PreferencesFilePath());
        TempFolder temp;
        // The chapter disc: one 30 s title, which the reader reads some 10 s
        // ahead of the picture, then an endless menu.
        const std::string disc = temp.path() + "/disc";
        fs::copy(LYR_CHAPTER_DISC, disc, fs::copy_options::recursive);
        const wxString wide = wxString::FromUTF8(disc.c_str());

        openWindow();
        MediaController *c = frame->m_pMediaController;
        ControlFrame *panel = frame->m_pControlFrame;
        frame->OpenFromCommandLine(wide);
        ASSERT_TRUE(pumpUntil(
            [c] {
                int ms = 0;
                return c->IsPlaying() && c->GetPosition(&ms) && ms > 3000;
            },
            20000))
            << "the disc does not play";
        const std::string loopFile = LoopsFilePath(c->GetDiscName() + ".xml");
        fs::remove(loopFile);
        frame->m_pLoopFrame->loops.records.emplace_back("kept loop", 1, -1, 1000, 2000, 30000);
        focusWindow(frame);

        ModalDialogCatcher catcher([](wxDialog *) { return wxID_OK; });
        int furthest = 0; // ms, the furthest the picture gets from the change on
        const auto follow = [c, &furthest] {
            int ms = 0;
            if (c->IsPlaying() && c->GetPosition(&ms))
                furthest = std::max(furthest, ms);
        };
        const auto told = [&] {
            follow();
            return !catcher.messageBoxes().empty();
        };
        change.apply(disc);
        // No key while the title plays: the player finds out on its own. Once
        // the picture has left the title, a menu would show, where the user
        // presses Right and Return about once a second.
        wxUIActionSimulator sim;
        for (int i = 0; i < 60 && !told(); ++i) {
            if (c->CurrentTitle() == -1) {
                sim.Char(WXK_RIGHT);
                pumpFor(100);
                sim.Char(WXK_RETURN);
            }
            pumpUntil(told, 1000);
        }
        ASSERT_EQ(catcher.messageBoxes().size(), 1u) << "nothing was said";
        const ModalDialogCatcher::MessageBox box = catcher.messageBoxes().front();
        EXPECT_EQ(box.caption, "Lyrandel");
        EXPECT_NE(box.message.Find(wide), wxNOT_FOUND) << box.message;
        EXPECT_TRUE(pumpUntil(
            [&] {
                follow();
                return !c->IsPlaying();
            },
            10000))
            << "it still plays";
        // Playback ends about where the change found it (3 s), not at the end
        // of what had been read before.
        EXPECT_LT(furthest, 10000) << "it played on from what was read before";

        // The menu keys, then what the user tried next: Space twice, and a
        // click on each of the panel's buttons.
        focusWindow(frame);
        for (int key : {WXK_RIGHT, WXK_RETURN, WXK_UP, WXK_DOWN, WXK_LEFT, WXK_SPACE, WXK_SPACE}) {
            sim.Char(key);
            pumpFor(300);
        }
        panel->Raise();
        pumpFor(200);
        for (wxButton *button : {panel->m_pNextButton, panel->m_pPrevButton, panel->m_pPlayButton,
                                 panel->m_pStopButton}) {
            clickPointerOn(button);
            pumpFor(300);
        }
        EXPECT_EQ(catcher.messageBoxes().size(), 1u);
        EXPECT_FALSE(c->IsPlaying());

        if (change.reopenNames) {
            // The dialog offers the path last opened; the catcher answers OK.
            wxCommandEvent open(wxEVT_MENU, ID_OpenDvd);
            frame->GetEventHandler()->ProcessEvent(open);
            ASSERT_TRUE(pumpUntil([&catcher] { return catcher.messageBoxes().size() == 2; }, 10000))
                << "opened again, nothing was said";
            const wxString second = catcher.messageBoxes().back().message;
            EXPECT_NE(second.Find(wxString::FromUTF8((disc + change.reopenNames).c_str())),
                      wxNOT_FOUND)
                << second;
            pumpFor(1500);
            EXPECT_EQ(catcher.messageBoxes().size(), 2u);
            EXPECT_FALSE(c->IsPlaying());
        }

        focusWindow(frame);
        sim.Char('q', wxMOD_CONTROL);
        ASSERT_TRUE(pumpUntil([this] { return windowClosed(); }, 10000)) << "Ctrl+Q did not quit";
        frame = nullptr;
        pumpFor(300);
        EXPECT_NE(readWholeFile(loopFile).find("Name=\"kept loop\""), std::string::npos)
            << "the loops were not saved: " << readWholeFile(loopFile);
        const std::string preferences = readWholeFile(PreferencesFilePath());
        EXPECT_NE(preferences.find("<LastMediaString string=\"dvd:/" + disc), std::string::npos)
            << preferences;

        if (change.titles) {
            // A later window opens the path on its own: the disc now there.
            openWindow();
            c = frame->m_pMediaController;
            EXPECT_TRUE(pumpUntil(
                [&] {
                    return c->GetStatus() == TarvexStatusPlaying &&
                           frame->m_pTitleMenu->GetMenuItemCount() ==
                               static_cast<std::size_t>(change.titles);
                },
                20000))
                << "the other disc does not play; titles: "
                << frame->m_pTitleMenu->GetMenuItemCount();
            EXPECT_EQ(catcher.messageBoxes().size(), 1u);
            closeWindow(300);
        }
        fs::remove(PreferencesFilePath());
    }
}

} // namespace
