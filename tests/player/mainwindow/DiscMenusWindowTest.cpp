// The main window's disc menus on the menus disc (two titles, three chapters
// in title 1, audio en + de, subtitles en, en, fr and one without a language):
// what they list, what choosing an item does, and the bookmark commands.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "bookmarks/AddBookmarkDialog.h"
#include "bookmarks/EdBmDialog.h"
#include "data/DataFolder.h"
#include "mainwindow/MenuIds.h"
#include "media/MediaController.h"

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_discmenus_gui");

std::vector<std::string> labels(wxMenu *menu)
{
    std::vector<std::string> out;
    for (wxMenuItem *item : menu->GetMenuItems())
        out.push_back(item->GetItemLabel().utf8_str().data());
    return out;
}

// The label of the checked item, "" when none is.
std::string checkedLabel(wxMenu *menu)
{
    for (wxMenuItem *item : menu->GetMenuItems())
        if (item->IsChecked())
            return item->GetItemLabel().utf8_str().data();
    return "";
}

using Labels = std::vector<std::string>;

class DiscMenus : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        InitDataFolder();
        // Each test starts the disc afresh, not where the last one left it.
        std::filesystem::remove_all(BookmarksFilePath(""));
        frame = new VideoFrame("Lyrandel");
        frame->Show();
        frame->OpenFromCommandLine(LYR_MENUS_DISC);
        mc = frame->m_pMediaController;
        ASSERT_TRUE(
            pumpUntil([this] { return mc->isOpen && mc->GetStatus() == kStatusPlaying; }, 8000));
    }
    void choose(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
    }
    bool enabled(int id)
    {
        frame->UpdateWindowUI();
        return frame->m_pMenuBar->IsEnabled(id);
    }
    // Waits until title (from 0) plays, its menus built.
    bool playsTitle(int title)
    {
        return pumpUntil(
            [this, title] {
                return mc->GetStatus() == kStatusPlaying && mc->CurrentTitle() == title &&
                       checkedLabel(frame->m_pTitleMenu) == std::to_string(title + 1);
            },
            8000);
    }

    MediaController *mc = nullptr;
};

TEST_F(DiscMenus, ListTheDiscAndSwitchTitlesAndTracks)
{
    ASSERT_TRUE(playsTitle(0));
    EXPECT_EQ(labels(frame->m_pTitleMenu), (Labels{"1", "2"}));
    EXPECT_EQ(labels(frame->m_pChapterMenu), (Labels{"1", "2", "3"}));
    EXPECT_EQ(checkedLabel(frame->m_pChapterMenu), "1");
    EXPECT_TRUE(enabled(ID_TitleMenu));
    EXPECT_TRUE(enabled(ID_ChapterMenu));
    ASSERT_TRUE(
        pumpUntil([this] { return frame->m_pSubtitlesMenu->GetMenuItemCount() > 0; }, 8000));
    EXPECT_EQ(labels(frame->m_pAudioTracksMenu), (Labels{"Off", "English", "German"}));
    EXPECT_EQ(labels(frame->m_pSubtitlesMenu), (Labels{"Off", "English", "French", "Unknown"}));
    EXPECT_TRUE(enabled(ID_AudioTracksMenu));
    EXPECT_TRUE(enabled(ID_SubtitlesMenu));
    EXPECT_FALSE(enabled(ID_AngleMenu));
    EXPECT_EQ(frame->m_pAngleMenu->GetMenuItemCount(), 0u);

    // Each item selects its own channel: the language-less subtitle is the
    // fourth stream, though it is the menu's fourth item.
    choose(ID_AudioTrackFirst + 2);
    EXPECT_EQ(mc->audioChannel, 1);
    EXPECT_EQ(checkedLabel(frame->m_pAudioTracksMenu), "German");
    choose(ID_SubtitleFirst + 3);
    EXPECT_EQ(mc->subtitleChannel, 3);
    EXPECT_EQ(checkedLabel(frame->m_pSubtitlesMenu), "Unknown");
    choose(ID_SubtitleFirst + 2);
    EXPECT_EQ(mc->subtitleChannel, 2);
    choose(ID_SubtitleFirst);
    EXPECT_EQ(mc->subtitleChannel, -2);
    EXPECT_EQ(checkedLabel(frame->m_pSubtitlesMenu), "Off");

    choose(ID_ChapterFirst + 2);
    EXPECT_TRUE(pumpUntil([this] { return mc->CurrentChapter() == 2; }, 8000));
    choose(ID_TitleFirst + 1);
    ASSERT_TRUE(playsTitle(1));
    EXPECT_EQ(labels(frame->m_pChapterMenu), (Labels{"1"}));
    EXPECT_EQ(checkedLabel(frame->m_pChapterMenu), "1");
}

TEST_F(DiscMenus, BookmarksAreAddedListedAndStartedAtTheirTime)
{
    ASSERT_TRUE(playsTitle(0));
    pumpFor(500);
    ASSERT_TRUE(enabled(ID_AddBookmark));
    EXPECT_FALSE(enabled(ID_BookmarksMenu));

    wxString proposed;
    ModalDialogCatcher catcher([&](wxDialog *shown) {
        if (auto *add = dynamic_cast<AddBookmarkDialog *>(shown)) {
            proposed = add->m_pName->GetValue();
            add->m_pName->SetValue("Riff\tCtrl+Q & more");
        }
        return static_cast<int>(wxID_OK);
    });
    choose(ID_AddBookmark);
    EXPECT_EQ(proposed, "Bookmark 1");
    ASSERT_EQ(frame->m_discBookmarks.m_bookmarks.size(), 1u);
    BookmarkRecord &added = frame->m_discBookmarks.m_bookmarks[0];
    EXPECT_EQ(added.Name, "Riff\tCtrl+Q & more"); // stored as typed
    EXPECT_EQ(added.TitleNumber, 0);
    EXPECT_EQ(added.ChapterNumber, frame->m_nCurChapter);
    EXPECT_GT(added.StartTime, 0);
    EXPECT_LT(added.StartTime, 5000);
    // Late in title 1, beyond what the reader has read ahead.
    added.StartTime = 25000;
    const BookmarkRecord mark = added;
    EXPECT_EQ(labels(frame->m_pBookmarksMenu), (Labels{"Riff Ctrl+Q && more"}));
    EXPECT_TRUE(enabled(ID_BookmarksMenu));

    // Edited on a copy: Cancel keeps the list, OK replaces it.
    for (const int answer : {static_cast<int>(wxID_CANCEL), static_cast<int>(wxID_OK)}) {
        ModalDialogCatcher editor([&](wxDialog *shown) {
            if (auto *edit = dynamic_cast<EdBmDialog *>(shown)) {
                EXPECT_TRUE(frame->m_bDialogOpen);
                edit->m_bookmarks[0].Name = "Solo";
                edit->m_bookmarks.push_back(edit->m_bookmarks[0]);
                edit->m_bookmarks[1].Name = "";
            }
            return answer;
        });
        choose(ID_EditBookmarks);
        EXPECT_EQ(editor.dialogCount(), 1);
        EXPECT_FALSE(frame->m_bDialogOpen);
    }
    EXPECT_EQ(labels(frame->m_pBookmarksMenu), (Labels{"Solo", " "}));
    ASSERT_EQ(frame->m_discBookmarks.m_bookmarks.size(), 2u);

    choose(ID_TitleFirst + 1);
    ASSERT_TRUE(playsTitle(1));

    // The start may show the title's first picture before it is sought; it
    // must then reach the mark, not play on from there. Whatever time has
    // passed since the command may have been played on from the mark.
    auto landsOn = [&](int index, const BookmarkRecord &target) {
        const auto started = std::chrono::steady_clock::now();
        choose(ID_BookmarkFirst + index);
        EXPECT_EQ(frame->m_discBookmarks.m_lastSelected, index);
        int last = -1;
        const bool landed = pumpUntil(
            [&] {
                int ms = 0;
                if (mc->CurrentTitle() != target.TitleNumber || !mc->GetPosition(&ms))
                    return false;
                last = ms;
                const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started);
                return ms >= target.StartTime - 600 &&
                       ms <= target.StartTime + 600 + static_cast<int>(elapsed.count());
            },
            4000);
        EXPECT_TRUE(landed) << "mark " << index << ": last position " << last;
    };
    landsOn(0, mark);

    // In the last chapter: the disc ends there, and the reader has reached
    // that end before the start is sought.
    BookmarkRecord inLastChapter = mark;
    inLastChapter.ChapterNumber = 2;
    frame->m_discBookmarks.m_bookmarks[1] = inLastChapter;
    choose(ID_TitleFirst + 1);
    ASSERT_TRUE(playsTitle(1));
    landsOn(1, inLastChapter);
}

} // namespace
