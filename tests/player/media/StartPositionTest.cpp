// Where playback starts once a medium has opened, checked against a recording
// stand-in for the main window and its controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/PlaybackStarter.h"
#include "media/StartPosition.h"

namespace {

class RecordingStarter : public PlaybackStarter {
public:
    std::vector<std::string> calls;
    int titles = 3; // the disc has titles 0..2 with chapters 0..4
    int chapters = 5;
    int duration = 6000;
    bool openSucceeds = true;

    bool HasTitleChapter(int t, int c) override
    {
        return t >= 0 && t < titles && c >= 0 && c < chapters;
    }
    void SetCurrentTitle(int t, int c) override
    {
        add("Current", t, c);
    }
    bool OpenMedia(int t, int c) override
    {
        add("Open", t, c);
        return openSucceeds;
    }
    void SetSeekStyle(int s) override
    {
        add("SeekStyle", s);
    }
    void SetSubtitleStream(int c) override
    {
        add("Subtitle", c);
    }
    void SetAudioStream(int c) override
    {
        add("Audio", c);
    }
    bool StartAtTime(int ms) override
    {
        add("StartAt", ms);
        return true;
    }
    void Play() override
    {
        calls.push_back("Play");
    }
    int Duration() override
    {
        return duration;
    }
    void PostEngineEvent(int type) override
    {
        add("Event", type);
    }

private:
    void add(const char *what, int a, int b = -100)
    {
        std::string s = std::string(what) + " " + std::to_string(a);
        if (b != -100)
            s += " " + std::to_string(b);
        calls.push_back(s);
    }
};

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

TEST(StartPosition, FromTheBeginningPlaysAndLeavesLongTitlesAlone)
{
    RecordingStarter s;
    EXPECT_TRUE(
        StartPlaybackAtChosenPosition(s, kStartFromBeginning, place(1, 2, 3000), nullptr, false));
    EXPECT_EQ(s.calls, (Calls{"Play"}));
}

TEST(StartPosition, AFirstTitleUnderASecondCallsTheTitleMenu)
{
    RecordingStarter s;
    s.duration = 999;
    StartPlaybackAtChosenPosition(s, kStartFromBeginning, BookmarkRecord{}, nullptr, false);
    EXPECT_EQ(s.calls, (Calls{"Play", "Event 104"}));
}

TEST(StartPosition, LastPositionReopensThereWithItsChannels)
{
    RecordingStarter s;
    StartPlaybackAtChosenPosition(s, kStartFromLastPosition, place(2, 3, 4000, 1, 0, 1), nullptr,
                                  false);
    EXPECT_EQ(s.calls, (Calls{"Current 2 3", "SeekStyle 1", "Open 2 3", "Subtitle 0", "Audio 1",
                              "StartAt 4000"}));
}

TEST(StartPosition, APlaceTheDiscLacksStartsAtTitleOneChapterOneWithTheStoredTime)
{
    RecordingStarter s;
    StartPlaybackAtChosenPosition(s, kStartFromLastPosition, place(7, 1, 2500), nullptr, false);
    EXPECT_EQ(s.calls[0], "Current 0 0");
    EXPECT_EQ(s.calls[2], "Open 0 0");
    EXPECT_EQ(s.calls.back(), "StartAt 2500");
}

TEST(StartPosition, LastBookmarkWithoutOneStartedUsesTheLastLocation)
{
    RecordingStarter s;
    StartPlaybackAtChosenPosition(s, kStartFromLastBookmark, place(1, 1, 100), nullptr, false);
    EXPECT_EQ(s.calls[2], "Open 1 1");
    EXPECT_EQ(s.calls.back(), "StartAt 100");
}

TEST(StartPosition, LastBookmarkStartsTheSelectedOne)
{
    RecordingStarter s;
    const BookmarkRecord mark = place(0, 4, 9000);
    StartPlaybackAtChosenPosition(s, kStartFromLastBookmark, place(1, 1, 100), &mark, false);
    EXPECT_EQ(s.calls[2], "Open 0 4");
    EXPECT_EQ(s.calls.back(), "StartAt 9000");
}

TEST(StartPosition, ALastLocationWithoutTitleStartsFromTheBeginning)
{
    RecordingStarter s;
    s.duration = 0; // unknown length counts as short
    StartPlaybackAtChosenPosition(s, kStartFromLastPosition, place(-1, 2, 5000), nullptr, false);
    EXPECT_EQ(s.calls, (Calls{"Play", "Event 104"}));
}

TEST(StartPosition, AFileResumesAtItsTimeEvenWithoutTitle)
{
    RecordingStarter s;
    StartPlaybackAtChosenPosition(s, kStartFromLastPosition, place(-1, -1, 1500), nullptr, true);
    EXPECT_EQ(s.calls, (Calls{"Current 0 0", "SeekStyle 0", "Open 0 0", "Subtitle -1", "Audio -1",
                              "StartAt 1500"}));
}

TEST(StartPosition, ANegativeTimeStartsAtZero)
{
    RecordingStarter s;
    StartPlaybackAtChosenPosition(s, kStartFromLastPosition, BookmarkRecord{}, nullptr, true);
    EXPECT_EQ(s.calls.back(), "StartAt 0");
}

TEST(StartPosition, AFailedReopenPlaysNothing)
{
    RecordingStarter s;
    s.openSucceeds = false;
    EXPECT_FALSE(
        StartPlaybackAtChosenPosition(s, kStartFromLastPosition, place(1, 1, 10), nullptr, false));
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
    EXPECT_FALSE(StartAtStoredPlace(failing, place(1, 1, 100)));
    EXPECT_EQ(failing.calls.back(), "Open 1 1");
}

} // namespace
