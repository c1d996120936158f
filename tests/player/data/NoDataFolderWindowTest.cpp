// The main window when the data folder cannot be made, on an X display over
// the stand-in engine: the user is told once, as the program starts, which
// folder and why, and that nothing saved will be kept; a loop saved with
// "Save as..." and the quit tell nothing more and write nothing anywhere.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../media/FakePlayingDisc.h"
#include "../media/FakeTarvex.h"
#include "data/DataFolder.h"
#include "loops/LoopFrame.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_data_rules_gui");

class NoDataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        MediaController::SetFatalErrorHandler(throwingFatal);
        const char *saved = std::getenv("XDG_DATA_HOME");
        m_savedDataHome = saved ? saved : "";
        dataHome = temp.path() + "/data";
        std::filesystem::create_directories(dataHome);
        // A file where the maker's folder belongs.
        writeWholeFile(dataHome + "/Quorvel", "in the way");
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        InitDataFolder();
        ASSERT_EQ(DataFolder(), "");
    }
    void TearDown() override
    {
        if (frame) {
            frame->Destroy();
            pumpFor(100);
        }
        setenv("XDG_DATA_HOME", m_savedDataHome.c_str(), 1);
        InitDataFolder();
        MediaController::SetFatalErrorHandler(nullptr);
    }

    TempFolder temp;
    std::string dataHome;
    VideoFrame *frame = nullptr;

private:
    std::string m_savedDataHome;
};

TEST_F(NoDataFolder, IsToldOnceAtStartAndNothingElseIsToldOrWritten)
{
    // Every dialog, the loop's name and the boxes, is answered OK.
    ModalDialogCatcher catcher([](wxDialog *) { return static_cast<int>(wxID_OK); });
    frame = new VideoFrame("Lyrandel");
    frame->Show();
    frame->ShowStartupStatus(); // as the program starts
    ASSERT_TRUE(pumpUntil([&] { return catcher.dialogCount() > 0; }, 5000)) << "nothing told";
    ASSERT_EQ(catcher.messageBoxes().size(), 1u);
    EXPECT_EQ(catcher.messageBoxes()[0].caption, "Lyrandel");
    EXPECT_EQ(catcher.messageBoxes()[0].message,
              wxString::FromUTF8(("Could not make the data folder\n" + dataHome +
                                  "/Quorvel/Lyrandel\n\nNot a directory\n\n"
                                  "Nothing you save will be kept.")
                                     .c_str()));

    // A disc plays and a loop is saved with "Save as...".
    std::filesystem::create_directories(temp.path() + "/disc/VIDEO_TS");
    fake::engine().meta[TarvexMetaDiscName] = "Disc";
    MediaController *mc = frame->m_pMediaController;
    frame->OpenFromCommandLine(wxString::FromUTF8((temp.path() + "/disc").c_str()));
    ASSERT_TRUE(pumpUntil([&] { return mc->isOpen; }, 5000));
    LoopFrame *loops = frame->m_pLoopFrame;
    wxCommandEvent saveAs(wxEVT_BUTTON, ID_LoopSaveAs);
    saveAs.SetEventObject(loops->FindWindow(ID_LoopSaveAs));
    loops->GetEventHandler()->ProcessEvent(saveAs);
    EXPECT_EQ(loops->loopLists.current.size(), 1u);

    // Ctrl+Q.
    bool closed = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent &event) {
        closed = closed || event.GetEventObject() == frame;
        event.Skip();
    });
    wxCommandEvent quit(wxEVT_MENU, ID_Exit);
    frame->GetEventHandler()->ProcessEvent(quit);
    ASSERT_TRUE(pumpUntil([&] { return closed; }, 5000));
    frame = nullptr;
    pumpFor(100);

    EXPECT_EQ(catcher.messageBoxes().size(), 1u) << "told more than once";
    EXPECT_EQ(catcher.dialogCount(), 2) << "the start's box and the loop's name";
    EXPECT_EQ(folderEntries(dataHome), std::set<std::string>{"Quorvel"});
    EXPECT_EQ(readWholeFile(dataHome + "/Quorvel"), "in the way");
}

// A window closed as it starts, before the main loop ran (a signal's quit
// comes so), ends without waiting for anyone: the box is not shown.
TEST_F(NoDataFolder, IsNotToldOnceTheWindowIsClosing)
{
    ModalDialogCatcher catcher([](wxDialog *) { return static_cast<int>(wxID_OK); });
    frame = new VideoFrame("Lyrandel");
    frame->Show();
    frame->ShowStartupStatus();
    bool closed = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent &event) {
        closed = closed || event.GetEventObject() == frame;
        event.Skip();
    });
    frame->Close(true);
    ASSERT_TRUE(pumpUntil([&] { return closed; }, 5000));
    frame = nullptr;
    pumpFor(300);
    EXPECT_EQ(catcher.dialogCount(), 0);
}

} // namespace
