// The main window keeps a disc's last location and audio offset in the
// disc's bookmark file: played, closed and opened again on the sample disc.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "bookmarks/AddBookmarkDialog.h"
#include "bookmarks/EdBmDialog.h"
#include "data/DataFolder.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_bookmarks_disc");

class DiscBookmarks : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        InitDataFolder();
        folder = BookmarksFilePath("");
        ASSERT_FALSE(folder.empty());
        std::filesystem::remove_all(folder);
    }
    // Puts up a main window playing `path`.
    bool openAndPlay(const char *path)
    {
        if (!frame) {
            frame = new VideoFrame("Lyrandel");
            frame->Show();
        }
        frame->OpenFromCommandLine(path);
        MediaController *c = frame->m_pMediaController;
        return pumpUntil([c] { return c->isOpen && c->GetStatus() == TarvexStatusPlaying; }, 8000);
    }
    void closeWindow()
    {
        frame->Destroy();
        frame = nullptr;
        pumpFor(100);
    }
    // The one file in the bookmark folder.
    std::string onlyFile()
    {
        const std::set<std::string> names = folderEntries(folder);
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? std::string() : *names.begin();
    }

    std::string folder;
};

TEST_F(DiscBookmarks, ClosingKeepsTheOffsetAndANewWindowRestoresIt)
{
    ASSERT_TRUE(openAndPlay(LYR_SAMPLE_DISC));
    frame->m_pMediaController->audioOffset = 120;
    pumpFor(300);
    closeWindow();

    const std::string name = onlyFile();
    ASSERT_GT(name.size(), 4u);
    EXPECT_EQ(name.substr(name.size() - 4), ".xml");
    const std::string text = readWholeFile(folder + name);
    EXPECT_NE(text.find("<AudioOffset int=\"-120\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<LastLocation>\n        <Data Name=\"LL\" "), std::string::npos) << text;

    ASSERT_TRUE(openAndPlay(LYR_SAMPLE_DISC));
    EXPECT_EQ(frame->m_pMediaController->audioOffset, 120);
    closeWindow();
    EXPECT_EQ(folderEntries(folder), std::set<std::string>{name});
}

// Opening another medium saves the disc as it is now, not as it was loaded.
TEST_F(DiscBookmarks, OpeningAnotherMediumSavesTheDiscFirst)
{
    ASSERT_TRUE(openAndPlay(LYR_SAMPLE_DISC));
    frame->m_pMediaController->audioOffset = 120;
    ASSERT_TRUE(openAndPlay(LYR_SAMPLE_VOB));
    const std::string text = readWholeFile(folder + onlyFile());
    EXPECT_NE(text.find("<AudioOffset int=\"-120\" />"), std::string::npos) << text;
    EXPECT_EQ(frame->m_pMediaController->audioOffset, 0); // the file's own, none yet
}

// A disc seen for the first time starts from its beginning, whatever the disc
// before it had stored as its last location: here 12 s into its title, in the
// second chapter.
TEST_F(DiscBookmarks, ADiscOpenedForTheFirstTimeAfterAnotherStartsFromItsBeginning)
{
    ASSERT_TRUE(openAndPlay(LYR_CHAPTER_DISC));
    ASSERT_EQ(frame->StartPlayingDiscsFrom, 1); // from the last location
    MediaController *c = frame->m_pMediaController;
    ASSERT_TRUE(pumpUntil(
        [this] { return frame->m_nCurTitle == 0 && frame->m_nLastPosition > 300; }, 8000));
    c->PlayFromTime(12000, false);
    ASSERT_TRUE(pumpUntil(
        [this] { return frame->m_nCurChapter == 1 && frame->m_nLastPosition > 11000; }, 8000))
        << "chapter " << frame->m_nCurChapter << " at " << frame->m_nLastPosition;
    const std::string first = c->GetDiscName();

    // The menus disc has no menus: it plays its 30 s title, chapters at 0, 10
    // and 20 s.
    ASSERT_TRUE(openAndPlay(LYR_MENUS_DISC));
    ASSERT_NE(c->GetDiscName(), first);
    int at = 0;
    ASSERT_TRUE(pumpUntil([&] { return c->GetPosition(&at) && at > 300; }, 8000));
    EXPECT_LT(at, 8000); // playback goes on meanwhile
    EXPECT_EQ(c->CurrentTitle(), 0);
    EXPECT_EQ(c->CurrentChapter(), 0);
}

// A bookmark added or edited is in the file at once, while the window is
// open; the last location is still written when the window closes.
TEST_F(DiscBookmarks, AddedAndEditedBookmarksAreInTheFileAtOnce)
{
    ASSERT_TRUE(openAndPlay(LYR_SAMPLE_VOB));
    const auto command = [this](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(event);
    };
    {
        ModalDialogCatcher catcher([](wxDialog *dialog) -> int {
            return dynamic_cast<AddBookmarkDialog *>(dialog) ? wxID_OK : wxID_CANCEL;
        });
        command(ID_AddBookmark);
        EXPECT_EQ(catcher.dialogCount(), 1);
    }
    const std::string name = onlyFile();
    ASSERT_FALSE(name.empty()) << "nothing written";
    const std::string file = folder + name;
    EXPECT_NE(readWholeFile(file).find("<Bookmark_1 Name=\"Bookmark 1\""), std::string::npos)
        << readWholeFile(file);
    {
        ModalDialogCatcher catcher([](wxDialog *dialog) -> int {
            auto *edit = dynamic_cast<EdBmDialog *>(dialog);
            if (!edit || edit->m_bookmarks.empty())
                return wxID_CANCEL;
            edit->m_bookmarks[0].Name = "renamed";
            return wxID_OK;
        });
        command(ID_EditBookmarks);
        EXPECT_EQ(catcher.dialogCount(), 1);
    }
    EXPECT_NE(readWholeFile(file).find("<Bookmark_1 Name=\"renamed\""), std::string::npos)
        << readWholeFile(file);

    ASSERT_TRUE(pumpUntil([this] { return frame->m_nLastPosition > 300; }, 8000));
    const int before = frame->m_nLastPosition;
    closeWindow();
    const std::string text = readWholeFile(file);
    const std::size_t at = text.find("<Data Name=\"LL\"");
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t start = text.find("StartTime=\"", at);
    ASSERT_NE(start, std::string::npos) << text;
    EXPECT_GE(std::stoi(text.substr(start + 11)), before) << text;
}

} // namespace
