// Quitting while the loop file cannot be written, on an X display: the box
// that tells it runs for real, with its own event loop delivering events to
// every window, and the program goes on to end normally. A program of its
// own: the file helper tells each file once per run.
#include <filesystem>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../TempovoxCheck.h"
#include "data/DataFolder.h"
#include "loops/LoopFrame.h"
#include "media/MediaController.h"
#include "mainwindow/VideoFrame.h"

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_loops_quit_gui");

using LoopFileAtQuit = MainWindowFixture;

TEST_F(LoopFileAtQuit, IsToldOnceWhileTheWindowsAreWholeAndWrittenLater)
{
    REQUIRE_TEMPOVOX();
    InitDataFolder();
    openWindow();
    ASSERT_TRUE(playFromCommandLine(LYR_SAMPLE_VOB));
    MediaController *c = frame->m_pMediaController;
    // A folder in the file's place: no write gets through, for root neither.
    const std::string loopFile = LoopsFilePath(c->GetDiscName() + ".xml");
    std::filesystem::remove_all(loopFile);
    std::filesystem::create_directories(loopFile + "/in-the-way");
    frame->m_pLoopFrame->loops.records.emplace_back("kept loop", 0, -1, 1, 2, 3);

    std::vector<ModalDialogCatcher::MessageBox> boxes;
    {
        ModalDialogCatcher catcher([](wxDialog *box) {
            // The native box answers OK from inside its own run.
            box->CallAfter(
                [box] { gtk_dialog_response(GTK_DIALOG(box->GetHandle()), GTK_RESPONSE_OK); });
            return static_cast<int>(wxID_NONE);
        });
        closeWindow(300);
        boxes = catcher.messageBoxes();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Lyrandel");
    EXPECT_NE(boxes[0].message.Find(wxString::FromUTF8(loopFile.c_str())), wxNOT_FOUND)
        << boxes[0].message;
    EXPECT_NE(boxes[0].message.Find("Is a directory"), wxNOT_FOUND) << boxes[0].message;

    // With the way free, the next window's first save writes the kept loop.
    std::filesystem::remove_all(loopFile);
    {
        ModalDialogCatcher catcher([](wxDialog *) { return wxID_OK; });
        openWindow();
        closeWindow(300);
        EXPECT_EQ(catcher.dialogCount(), 0);
    }
    EXPECT_NE(readWholeFile(loopFile).find("Name=\"kept loop\""), std::string::npos)
        << readWholeFile(loopFile);
}

} // namespace
