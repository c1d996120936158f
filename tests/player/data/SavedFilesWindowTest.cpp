// The main window's files on an X display: a file that cannot be written is
// told once and written when it can, and a preferences file kept elsewhere
// through a symbolic link stays so.
#include <filesystem>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../TempovoxCheck.h"
#include "bookmarks/CBookMarks.h"
#include "data/DataFolder.h"
#include "loops/LoopFrame.h"
#include "media/MediaController.h"
#include "mainwindow/VideoFrame.h"

namespace {

// The call runs during static initialisation, before any test. The bool only holds its result.
const bool toolkitAdded = AddToolkitEnvironment("player_data_gui");

class SavedFiles : public MainWindowFixture {
protected:
    // InitDataFolder runs after the base setup and must yield a folder. Any preferences file left
    // there is removed, so each test starts without one.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        InitDataFolder();
        ASSERT_FALSE(PreferencesFilePath().empty());
        std::filesystem::remove_all(PreferencesFilePath());
    }
    void closeWindow()
    {
        MainWindowFixture::closeWindow(300);
    }
};

TEST_F(SavedFiles, AFileThatCannotBeWrittenIsToldOnceAndWrittenOnceItCanBe)
{
    REQUIRE_TEMPOVOX();
    openWindow();
    ASSERT_TRUE(playFromCommandLine(LYR_SAMPLE_VOB));
    MediaController *c = frame->m_pMediaController;
    const std::string key = c->GetDiscName();
    // These are the three files that playing one disc saves: preferences, and that disc's
    // bookmarks and loops.
    const std::set<std::string> paths = {PreferencesFilePath(), BookmarksFilePath(key + ".xml"),
                                         LoopsFilePath(key + ".xml")};
    // A folder in each file's place: no write gets through, for root neither.
    for (const std::string &path : paths)
        std::filesystem::create_directories(path + "/in-the-way");
    // A bookmark and a loop held in memory give the failed saves something to keep for later.
    BookmarkRecord bookmark;
    bookmark.Name = "kept bookmark";
    frame->m_discBookmarks.m_bookmarks.push_back(bookmark);
    frame->m_pLoopFrame->loops.records.emplace_back("kept loop", 0, -1, 1, 2, 3);

    std::vector<ModalDialogCatcher::MessageBox> boxes;
    {
        ModalDialogCatcher catcher([](wxDialog *) { return wxID_OK; });
        frame->SaveBookmarks(); // as opening another file does
        // A second failed save of the same file adds no message box.
        frame->SaveBookmarks();
        EXPECT_EQ(catcher.messageBoxes().size(), 1u);
        closeWindow(); // saves all three
        boxes = catcher.messageBoxes();
    }
    std::set<std::string> told;
    for (const ModalDialogCatcher::MessageBox &box : boxes) {
        EXPECT_EQ(box.caption, "Lyrandel");
        EXPECT_NE(box.message.Find("Is a directory"), wxNOT_FOUND) << box.message;
        for (const std::string &path : paths)
            if (box.message.Find(wxString::FromUTF8(path.c_str())) != wxNOT_FOUND)
                told.insert(path);
    }
    // There are three boxes for three files, so the bookmarks file was not told again at close.
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(told, paths);

    // With the way free, the next run's first save writes what was kept.
    for (const std::string &path : paths)
        std::filesystem::remove_all(path);
    {
        ModalDialogCatcher catcher([](wxDialog *) { return wxID_OK; });
        // The window opened again saves into free paths, and no dialog shows.
        openWindow();
        closeWindow();
        EXPECT_EQ(catcher.dialogCount(), 0);
    }
    EXPECT_NE(readWholeFile(BookmarksFilePath(key + ".xml")).find("Name=\"kept bookmark\""),
              std::string::npos);
    EXPECT_NE(readWholeFile(LoopsFilePath(key + ".xml")).find("Name=\"kept loop\""),
              std::string::npos);
    EXPECT_NE(readWholeFile(PreferencesFilePath()).find("<LastMediaType int=\"2\" />"),
              std::string::npos);
}

TEST_F(SavedFiles, APreferencesFileKeptElsewhereThroughALinkStaysThere)
{
    REQUIRE_TEMPOVOX();
    TempFolder elsewhere;
    const std::string target = elsewhere.path() + "/Preferences.xml";
    writeWholeFile(target, "<?xml version=\"1.0\" ?>\n<QuorvelDVDPlayer>\n"
                           "    <Volume double=\"0.5\" />\n</QuorvelDVDPlayer>\n");
    // The preferences path becomes a link to the file elsewhere, made before the window reads it.
    ASSERT_EQ(symlink(target.c_str(), PreferencesFilePath().c_str()), 0);

    openWindow();
    // The volume is read through the link, so the file it leads to was loaded.
    EXPECT_EQ(frame->m_pMediaController->volume, 0.5);
    frame->m_pMediaController->volume = 0.25;
    closeWindow();

    struct stat st;
    // lstat looks at the link itself rather than what it leads to.
    ASSERT_EQ(lstat(PreferencesFilePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_NE(readWholeFile(target).find("<Volume double=\"0.25\" />"), std::string::npos)
        << readWholeFile(target);
    // The folder elsewhere holds only the file, so no temporary was left beside it.
    EXPECT_EQ(folderEntries(elsewhere.path()), std::set<std::string>{"Preferences.xml"});
}

} // namespace
