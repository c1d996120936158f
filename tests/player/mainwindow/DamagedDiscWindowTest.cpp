// A title damaged inside its second chapter, through the real window and the
// real engine on an X display: sectors of zeros (what a scratch leaves in a
// rip) or reads that fail there (a drive on a scratch), on the full-size PAL
// disc. Playback stops at the damage and the user is told once with the path
// and the navigator's words. Then the panel's Next (or Prev), clicked with the
// pointer, plays on from where playback stopped; so do the Chapter and Title
// menus' choices.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>

#include "../../support/DiscDamage.h"
#include "../../support/FailingReads.h"
#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../TempovoxCheck.h"
#include "data/DataFolder.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"
#include "panel/ControlFrame.h"

namespace fs = std::filesystem;

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_damaged_gui");

struct DamageCase {
    const char *name;
    bool readErrors; // else zeros
    bool next;       // the panel's Next, else Prev
    int menuItem;    // chosen afterwards: a chapter or a title
    int chapterAfterChoice;
};

const DamageCase kCases[] = {
    {"zeros, then Next, then chapter 4", false, true, ID_ChapterFirst + 3, 4},
    {"failing reads, then Prev, then title 1", true, false, ID_TitleFirst, 1},
};

class DamagedDisc : public MainWindowFixture {
protected:
    // The chapter shown (from 1) plays on for a second.
    bool playsOnIn(int chapter)
    {
        MediaController *c = frame->m_pMediaController;
        int from = -1;
        const bool reached = pumpUntil(
            [&] {
                int ms = 0;
                if (!c->IsPlaying() || c->CurrentChapter() != chapter - 1 || !c->GetPosition(&ms))
                    return false;
                if (from < 0)
                    from = ms;
                return ms > from + 1000;
            },
            20000);
        const std::string title = frame->m_pControlFrame->GetTitle().ToStdString();
        return reached && title.find("Chapter " + std::to_string(chapter)) != std::string::npos;
    }
};

TEST_F(DamagedDisc, PlaybackStopsThereAndThePlayerGetsPastIt)
{
    REQUIRE_TEMPOVOX();
    InitDataFolder();
    for (const DamageCase &k : kCases) {
        SCOPED_TRACE(k.name);
        fs::remove(PreferencesFilePath()); // no last medium from the case before
        TempFolder temp;
        const std::string disc = temp.path() + "/disc";
        fs::copy(LYR_PAL_DISC, disc, fs::copy_options::recursive);
        const std::string vob = disc + "/VIDEO_TS/VTS_01_1.VOB";
        const SectorRun run = runInsideChapter(disc, 2, 120);
        ASSERT_GE(run.last, run.first) << "no room for the damage";
        std::unique_ptr<FailingReads> failing;
        if (k.readErrors)
            failing = std::make_unique<FailingReads>(vob, run.first, run.last);
        else
            overwriteSectors(vob, run, false);

        ModalDialogCatcher catcher([](wxDialog *) { return wxID_OK; });
        openWindow();
        MediaController *c = frame->m_pMediaController;
        ControlFrame *panel = frame->m_pControlFrame;
        frame->OpenFromCommandLine(wxString::FromUTF8(disc.c_str()));
        ASSERT_TRUE(pumpUntil([&catcher] { return !catcher.messageBoxes().empty(); }, 30000))
            << "nothing was said";
        const wxString box = catcher.messageBoxes().front().message;
        EXPECT_NE(box.Find(wxString::FromUTF8(disc.c_str())), wxNOT_FOUND) << box;
        EXPECT_NE(box.Find("could not be read"), wxNOT_FOUND) << box;
        ASSERT_TRUE(pumpUntil([c] { return !c->IsPlaying(); }, 20000)) << "it plays on";
        EXPECT_EQ(c->CurrentChapter(), 1) << "it did not stop in the damaged chapter";

        panel->Raise();
        pumpFor(200);
        clickPointerOn(k.next ? panel->m_pNextButton : panel->m_pPrevButton);
        EXPECT_TRUE(playsOnIn(k.next ? 3 : 1)) << panel->GetTitle();

        wxCommandEvent choice(wxEVT_MENU, k.menuItem);
        frame->GetEventHandler()->ProcessEvent(choice);
        EXPECT_TRUE(playsOnIn(k.chapterAfterChoice)) << panel->GetTitle();
        EXPECT_EQ(catcher.messageBoxes().size(), 1u);
        closeWindow(300);
    }
}

} // namespace
