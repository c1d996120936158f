// A disc's files after their saves failed as a medium without a disc key
// opened (which empties the lists), on an X display over the stand-in engine,
// which gives a medium whatever disc name the test sets: whatever comes next,
// the disc's files get the disc's own bookmarks and loops.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../media/FakePlayingDisc.h"
#include "../media/FakeTarvex.h"
#include "bookmarks/AddBookmarkDialog.h"
#include "data/DataFolder.h"
#include "loops/LoopFrame.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"

namespace fs = std::filesystem;

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_bookmarks_rules_gui");

// A sub-folder of the data folder made unusable and given back, as a full
// disc is: a file in its place fails every save into it, for root too, and
// the files in it stay as they were.
class BlockedFolder {
public:
    // folder: with or without its closing "/".
    explicit BlockedFolder(std::string folder) : m_folder(std::move(folder))
    {
        if (m_folder.back() == '/')
            m_folder.pop_back();
        fs::rename(m_folder, m_folder + ".away");
        writeWholeFile(m_folder, "in the way");
    }
    ~BlockedFolder()
    {
        free();
    }
    void free()
    {
        if (m_blocked) {
            fs::remove(m_folder);
            fs::rename(m_folder + ".away", m_folder);
        }
        m_blocked = false;
    }

private:
    std::string m_folder;
    bool m_blocked = true;
};

class EmptiedList : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        MediaController::SetFatalErrorHandler(throwingFatal);
        InitDataFolder();
        ASSERT_FALSE(DataFolder().empty());
        fs::remove_all(BookmarksFilePath(""));
        fs::remove_all(LoopsFilePath(""));
        fs::create_directories(temp.path() + "/disc/VIDEO_TS");
        writeWholeFile(temp.path() + "/file.vob", "");
        frame = new VideoFrame("Lyrandel");
        frame->Show();
        pumpFor(100);
    }
    void TearDown() override
    {
        if (frame) {
            frame->Destroy();
            pumpFor(100);
        }
        MediaController::SetFatalErrorHandler(nullptr);
    }

    // Opens the medium as the command line does, with this disc name ("":
    // none); answers whether its files were loaded.
    bool open(const std::string &path, const std::string &discName)
    {
        if (discName.empty())
            fake::engine().meta.erase(TarvexMetaDiscName);
        else
            fake::engine().meta[TarvexMetaDiscName] = discName;
        MediaController *mc = frame->m_pMediaController;
        const unsigned before = mc->OpenCount();
        frame->OpenFromCommandLine(wxString::FromUTF8(path.c_str()));
        // The bookmarks and the loops load in the same pass as the open.
        return pumpUntil([&] { return mc->isOpen && mc->OpenCount() != before; }, 5000);
    }
    void choose(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
    }
    void quit()
    {
        bool closed = false;
        frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent &event) {
            closed = closed || event.GetEventObject() == frame;
            event.Skip();
        });
        choose(ID_Exit); // what Ctrl+Q does
        ASSERT_TRUE(pumpUntil([&] { return closed; }, 5000));
        frame = nullptr;
        pumpFor(100);
    }

    TempFolder temp;
    VideoFrame *frame = nullptr;
};

struct Order {
    const char *what;
    bool discAgain; // the disc is opened again before the quit
};

TEST_F(EmptiedList, TheDiscsFilesGetOnlyTheDiscsOwnRecords)
{
    const Order orders[] = {{"quit", false}, {"the disc again, then quit", true}};
    int n = 0;
    for (const Order &order : orders) {
        SCOPED_TRACE(order.what);
        if (!frame) {
            frame = new VideoFrame("Lyrandel");
            frame->Show();
            pumpFor(100);
        }
        // Each file is told once per run: a disc of its own for each order.
        const std::string name = "Disc " + std::to_string(++n);
        ASSERT_TRUE(open(temp.path() + "/disc", name));
        const std::string key = frame->m_pMediaController->GetDiscName();
        ASSERT_FALSE(key.empty());
        {
            ModalDialogCatcher catcher([](wxDialog *dialog) {
                if (auto *add = dynamic_cast<AddBookmarkDialog *>(dialog))
                    add->m_pName->SetValue("disc bookmark");
                return static_cast<int>(wxID_OK);
            });
            choose(ID_AddBookmark); // written at once
        }
        LoopFrame *loops = frame->m_pLoopFrame;
        loops->loops.records.emplace_back("disc loop", 0, -1, 1, 2, 600);
        loops->SaveLoops();
        const std::string bookmarkFile = BookmarksFilePath(key + ".xml");
        const std::string loopFile = LoopsFilePath(key + ".xml");
        ASSERT_NE(readWholeFile(bookmarkFile).find("Name=\"disc bookmark\""), std::string::npos);
        ASSERT_NE(readWholeFile(loopFile).find("Name=\"disc loop\""), std::string::npos);

        {
            BlockedFolder bookmarks(BookmarksFilePath(""));
            BlockedFolder loopFolder(LoopsFilePath(""));
            ModalDialogCatcher catcher([](wxDialog *) { return static_cast<int>(wxID_OK); });
            ASSERT_TRUE(open(temp.path() + "/file.vob", ""));
            ASSERT_EQ(frame->m_pMediaController->GetDiscName(), "");
            EXPECT_TRUE(frame->m_discBookmarks.m_bookmarks.empty());
            EXPECT_TRUE(loops->loops.records.empty());
            EXPECT_EQ(catcher.messageBoxes().size(), 2u) << "the disc's two files are told";
        }
        if (order.discAgain) {
            ASSERT_TRUE(open(temp.path() + "/disc", name));
            ASSERT_EQ(frame->m_discBookmarks.m_bookmarks.size(), 1u);
            EXPECT_EQ(frame->m_discBookmarks.m_bookmarks[0].Name, "disc bookmark");
            ASSERT_EQ(loops->loops.records.size(), 1u);
            EXPECT_EQ(loops->loops.records[0].Name, "disc loop");
        }
        {
            ModalDialogCatcher catcher([](wxDialog *) { return static_cast<int>(wxID_OK); });
            quit();
            EXPECT_EQ(catcher.dialogCount(), 0);
        }
        EXPECT_NE(readWholeFile(bookmarkFile).find("Name=\"disc bookmark\""), std::string::npos)
            << readWholeFile(bookmarkFile);
        EXPECT_NE(readWholeFile(loopFile).find("Name=\"disc loop\""), std::string::npos)
            << readWholeFile(loopFile);
    }
}

} // namespace
