// Where playback starts once a medium has opened, checked against a recording
// stand-in for the main window and its controller.
#include <gtest/gtest.h>

#include "RecordingStarter.h"
#include "media/ShortFirstTitleCheck.h"
#include "media/StartPosition.h"

namespace {

// The defaults are seek style 0 and channels -1, which show up as "SeekStyle 0", "Subtitle -1" and
// "Audio -1".
BookmarkRecord place(int title, int chapter, int time, int seek = 0, int spu = -1, int audio = -1)
{
    BookmarkRecord r;
    r.TitleNumber = title;
    r.ChapterNumber = chapter;
    r.StartTime = time;
    r.SeekMode = seek;
    r.SPUChannel = spu;
    r.AudioChannel = audio;
    return r;
}

using Calls = std::vector<std::string>;

// Starts playback with a title menu check of its own.
bool startPlayback(RecordingStarter &s, int startFrom, const BookmarkRecord &lastLocation,
                   const BookmarkRecord *lastSelected, bool isFile)
{
    // A fresh check for each start, so no earlier test's state reaches it.
    ShortFirstTitleCheck titleMenu;
    return StartPlaybackAtChosenPosition(s, titleMenu, startFrom, lastLocation, lastSelected,
                                         isFile);
}

TEST(StartPosition, FromTheBeginningPlaysAndLeavesLongTitlesAlone)
{
    RecordingStarter s;
    // The stored place is ignored. The default duration of 6000 ms is long enough that no title
    // menu event follows Play.
    EXPECT_TRUE(startPlayback(s, kStartFromBeginning, place(1, 2, 3000), nullptr, false));
    EXPECT_EQ(s.calls, (Calls{"Play"}));
}

TEST(StartPosition, AFirstTitleUnderASecondCallsTheTitleMenu)
{
    RecordingStarter s;
    // A 999 ms first title is under a second, so event 104 is posted after Play.
    s.duration = 999;
    startPlayback(s, kStartFromBeginning, BookmarkRecord{}, nullptr, false);
    EXPECT_EQ(s.calls, (Calls{"Play", "Event 104"}));
}

TEST(StartPosition, LastPositionReopensThereWithItsChannels)
{
    RecordingStarter s;
    // The order is: current title, seek style, open, subtitle, audio, then start time. Each value
    // comes from the record: title 2, chapter 3, seek 1, subtitle 0, audio 1 and 4000 ms.
    startPlayback(s, kStartFromLastPosition, place(2, 3, 4000, 1, 0, 1), nullptr, false);
    EXPECT_EQ(s.calls, (Calls{"Current 2 3", "SeekStyle 1", "Open 2 3", "Subtitle 0", "Audio 1",
                              "StartAt 4000"}));
}

TEST(StartPosition, APlaceTheDiscLacksStartsAtTitleOneChapterOneWithTheStoredTime)
{
    RecordingStarter s;
    startPlayback(s, kStartFromLastPosition, place(7, 1, 2500), nullptr, false);
    EXPECT_EQ(s.calls[0], "Current 0 0");
    EXPECT_EQ(s.calls[2], "Open 0 0");
    EXPECT_EQ(s.calls.back(), "StartAt 2500");
}

TEST(StartPosition, LastBookmarkWithoutOneStartedUsesTheLastLocation)
{
    RecordingStarter s;
    // With no selected bookmark, lastLocation (1, 1, 100) is used.
    startPlayback(s, kStartFromLastBookmark, place(1, 1, 100), nullptr, false);
    EXPECT_EQ(s.calls[2], "Open 1 1");
    EXPECT_EQ(s.calls.back(), "StartAt 100");
}

TEST(StartPosition, LastBookmarkStartsTheSelectedOne)
{
    RecordingStarter s;
    const BookmarkRecord mark = place(0, 4, 9000);
    // A selected bookmark wins over lastLocation: it opens 0 4 at 9000 ms, not 1 1 at 100.
    startPlayback(s, kStartFromLastBookmark, place(1, 1, 100), &mark, false);
    EXPECT_EQ(s.calls[2], "Open 0 4");
    EXPECT_EQ(s.calls.back(), "StartAt 9000");
}

TEST(StartPosition, ALastLocationWithoutTitleStartsFromTheBeginning)
{
    RecordingStarter s;
    s.duration = 999;
    // A disc location with title -1 falls back to a plain Play, and then the short-title menu
    // check applies.
    startPlayback(s, kStartFromLastPosition, place(-1, 2, 5000), nullptr, false);
    EXPECT_EQ(s.calls, (Calls{"Play", "Event 104"}));
}

TEST(StartPosition, AFileResumesAtItsTimeEvenWithoutTitle)
{
    RecordingStarter s;
    // For a file, a title of -1 does not force a start from the beginning; it reopens at 0 0 and
    // keeps 1500 ms.
    startPlayback(s, kStartFromLastPosition, place(-1, -1, 1500), nullptr, true);
    EXPECT_EQ(s.calls, (Calls{"Current 0 0", "SeekStyle 0", "Open 0 0", "Subtitle -1", "Audio -1",
                              "StartAt 1500"}));
}

TEST(StartPosition, ANegativeTimeStartsAtZero)
{
    RecordingStarter s;
    startPlayback(s, kStartFromLastPosition, BookmarkRecord{}, nullptr, true);
    EXPECT_EQ(s.calls.back(), "StartAt 0");
}

TEST(StartPosition, AFailedReopenPlaysNothing)
{
    RecordingStarter s;
    // When the open fails, the call returns false and no channel or start-time call follows.
    s.openSucceeds = false;
    EXPECT_FALSE(startPlayback(s, kStartFromLastPosition, place(1, 1, 10), nullptr, false));
    EXPECT_EQ(s.calls.back(), "Open 1 1");
}

// A bookmark starts through the same rule, whatever its record holds.
TEST(StartPosition, ABookmarkStartsAtItsPlaceOrAtTitleOneChapterOne)
{
    struct {
        BookmarkRecord mark;
        Calls calls;
    } cases[] = {
        {place(1, 4, 25000, 1, 2, 1),
         {"Current 1 4", "SeekStyle 1", "Open 1 4", "Subtitle 2", "Audio 1", "StartAt 25000"}},
        {place(2147483647, 2147483647, 5000),
         {"Current 0 0", "SeekStyle 0", "Open 0 0", "Subtitle -1", "Audio -1", "StartAt 5000"}},
        {place(-1, -1, -7),
         {"Current 0 0", "SeekStyle 0", "Open 0 0", "Subtitle -1", "Audio -1", "StartAt 0"}},
        {place(0, 5, 100),
         {"Current 0 0", "SeekStyle 0", "Open 0 0", "Subtitle -1", "Audio -1", "StartAt 100"}},
    };
    for (const auto &c : cases) {
        RecordingStarter s;
        EXPECT_TRUE(StartAtStoredPlace(s, c.mark));
        EXPECT_EQ(s.calls, c.calls) << c.mark.TitleNumber;
    }
    RecordingStarter failing;
    failing.openSucceeds = false;
    // A failed open returns false after the open, as on the main start path.
    EXPECT_FALSE(StartAtStoredPlace(failing, place(1, 1, 100)));
    EXPECT_EQ(failing.calls.back(), "Open 1 1");
}

} // namespace
