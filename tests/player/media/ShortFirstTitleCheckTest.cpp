// The title menu for a first title shorter than a second, called once its
// length is known: the engine often tells no length right after Play.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingStarter.h"
#include "media/ShortFirstTitleCheck.h"
#include "media/StartPosition.h"

namespace {

// What the engine tells at an idle pass.
struct Pass {
    int duration; // 0: not known yet
    int title;    // -1: outside a title
    unsigned medium;
};

long menuCalls(const RecordingStarter &s)
{
    return std::count(s.calls.begin(), s.calls.end(), "Event 104");
}

// Starts playback with the engine telling durationAtPlay, runs the passes;
// answers when the title menu was called: 0 at the start, n after pass n, -1
// never. Fails the test when it was called more than once.
int runPasses(int startFrom, int durationAtPlay, const std::vector<Pass> &passes)
{
    RecordingStarter s;
    s.duration = durationAtPlay;
    BookmarkRecord last;
    last.TitleNumber = last.ChapterNumber = 0;
    last.StartTime = 5000;
    ShortFirstTitleCheck check;
    StartPlaybackAtChosenPosition(s, check, startFrom, last, nullptr, false);
    int at = menuCalls(s) ? 0 : -1;
    for (size_t i = 0; i < passes.size(); ++i) {
        s.duration = passes[i].duration;
        s.title = passes[i].title;
        s.medium = passes[i].medium;
        check.Follow(s);
        if (at < 0 && menuCalls(s))
            at = static_cast<int>(i) + 1;
    }
    EXPECT_LE(menuCalls(s), 1);
    return at;
}

TEST(ShortFirstTitleCheck, CallsTheTitleMenuOnlyForAKnownLengthOfTheFirstTitle)
{
    const struct {
        const char *what;
        int durationAtPlay;
        std::vector<Pass> passes;
        int menuAt;
    } cases[] = {
        {"known long at once", 30000, {{600, 0, 1}, {600, 0, 1}}, -1},
        {"known short at once", 600, {{600, 0, 1}, {600, 0, 1}}, 0},
        {"unknown, then long", 0, {{0, 0, 1}, {30000, 0, 1}, {600, 0, 1}}, -1},
        {"unknown, then short", 0, {{0, 0, 1}, {0, 0, 1}, {600, 0, 1}, {600, 0, 1}}, 3},
        {"not in the title yet, then short", 0, {{0, -1, 1}, {400, -1, 1}, {600, 0, 1}}, 3},
        {"another medium opened before the length is known", 0, {{0, 0, 2}, {600, 0, 2}}, -1},
        {"another medium opened, the same one again", 0, {{0, 0, 2}, {600, 0, 1}}, -1},
        {"another title before the length is known", 0, {{0, 1, 1}, {600, 0, 1}}, -1},
        {"another title as the length is known", 0, {{600, 1, 1}, {600, 0, 1}}, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runPasses(kStartFromBeginning, c.durationAtPlay, c.passes), c.menuAt) << c.what;
}

TEST(ShortFirstTitleCheck, AStartAtAStoredPlaceNeverCallsTheTitleMenu)
{
    EXPECT_EQ(runPasses(kStartFromLastPosition, 0, {{0, 0, 1}, {600, 0, 1}}), -1);
    EXPECT_EQ(runPasses(kStartFromLastPosition, 600, {{600, 0, 1}}), -1);
}

} // namespace
