// Where a disc opened for the first time starts through the main window: its
// first title plays, unless it is shorter than a second, when the disc starts
// in its title menu. The engine tells no length right after playback starts.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "data/DataFolder.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_firstplay_gui");

class FirstPlay : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // No stored place: the disc starts from its beginning.
        InitDataFolder();
        const std::string folder = BookmarksFilePath("");
        ASSERT_FALSE(folder.empty());
        std::filesystem::remove_all(folder);
        openWindow();
        ASSERT_EQ(frame->StartPlayingDiscsFrom, 1); // from the last location
    }
    bool inAMenu()
    {
        MediaController *c = frame->m_pMediaController;
        return c->CurrentTitle() == -1 && c->GetTitleText().rfind("DVD", 0) == 0;
    }
};

TEST_F(FirstPlay, TheChapterDiscPlaysItsTitle)
{
    ASSERT_TRUE(playFromCommandLine(LYR_CHAPTER_DISC));
    MediaController *c = frame->m_pMediaController;
    ASSERT_TRUE(pumpUntil(
        [&] {
            int at = 0;
            return inAMenu() || (c->CurrentTitle() == 0 && c->GetPosition(&at) && at > 2000);
        },
        10000));
    EXPECT_EQ(c->CurrentTitle(), 0) << c->GetTitleText();
    EXPECT_EQ(frame->m_nCurTitle, 0);
    EXPECT_TRUE(c->IsPlaying());
}

TEST_F(FirstPlay, ADiscWhoseFirstTitleIsShorterThanASecondStartsInItsTitleMenu)
{
    ASSERT_TRUE(playFromCommandLine(LYR_SHORT_TITLE_DISC));
    // The title holds its last picture for good: only the title menu leaves it.
    EXPECT_TRUE(pumpUntil([this] { return inAMenu(); }, 10000))
        << "title " << frame->m_pMediaController->CurrentTitle() << ", "
        << frame->m_pMediaController->GetTitleText();
}

} // namespace
