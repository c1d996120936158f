// Restarting playback of the sample disc the way the player pauses and
// resumes (stop, then play from a time), and the length the engine reports.
// Title 1 (6 s) fits the engine's queues whole, so the reader has left it for
// the menu long before the picture gets there: a restart must still land in
// title 1 at the time asked, while a restart in the menu the engine shows
// must stay in the menu and bring its picture back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../support/HeadlessEngine.h"
#include "../support/WaitUntil.h"
#include "EngineEvents.h"

using namespace std::chrono_literals;

namespace {

const std::string kDisc = LYR_SAMPLE_DISC;

// The engine's answers fail for a moment while the reader, far ahead, passes
// between cells, a moment that lasts longer on a busy machine; asking again
// gets past that.
int askEngine(TarvexInstance *instance, int (*call)(TarvexInstance *, int *))
{
    int ms = -1;
    return waitUntil([&] { return call(instance, &ms) != 0; }, 10s, 5ms) ? ms : -1;
}

int position(TarvexInstance *instance)
{
    return askEngine(instance, TarvexGetPosition);
}

int duration(TarvexInstance *instance)
{
    return askEngine(instance, TarvexGetDuration);
}

// Packets waiting for the engine's decoders.
int queued(TarvexInstance *instance)
{
    int n = instance->video_fifo->size(instance->video_fifo);
    if (instance->audio_fifo)
        n += instance->audio_fifo->size(instance->audio_fifo);
    return n;
}

size_t titleCount(EngineEvents &events)
{
    std::lock_guard<std::mutex> hold(events.lock());
    return events.titles.size();
}

// Title texts posted after the first `from` ones.
std::vector<std::string> titlesSince(EngineEvents &events, size_t from)
{
    std::lock_guard<std::mutex> hold(events.lock());
    return {events.titles.begin() + std::min(from, events.titles.size()), events.titles.end()};
}

bool seen(const std::vector<std::string> &titles, const std::string &prefix)
{
    return std::any_of(titles.begin(), titles.end(), [&](const std::string &t) {
        return t.compare(0, prefix.size(), prefix) == 0;
    });
}

// Plays title 1 until the reader has gone on into the menu while the picture
// is still early in the title: the title fits the engine's queues, so the
// reader has read all of it once the picture has played a moment.
void playIntoTheMenu(HeadlessEngine &e)
{
    const std::string mrl = "dvd:/" + kDisc + "/1";
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return position(e.instance) >= 1500; }, 5s));
    ASSERT_LT(position(e.instance), 4000) << "the picture should still be in title 1";
    ASSERT_EQ(TarvexPGetInfo(e.instance, TarvexInfoTitleNumber), 1u);
}

struct RestartCase {
    int target;  // ms
    int chapter; // where that time lies
};

void PrintTo(const RestartCase &c, std::ostream *os)
{
    *os << c.target << " ms";
}

class RestartInTitle : public ::testing::TestWithParam<RestartCase> {};

// Before the mend the reader sat in the menu's endless still, not seekable:
// the engine's restart never reached it, play waited its 10 s for a picture
// and the stream stayed in the menu at position 0.
TEST_P(RestartInTitle, ComesBackToTheTitleAtTheTime)
{
    const int target = GetParam().target;
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    playIntoTheMenu(e);

    TarvexStopPlayback(e.instance);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, target), 0);
    // Play returns once the first picture after the restart is up.
    EXPECT_NEAR(position(e.instance), target, 600);
    EXPECT_NEAR(duration(e.instance), 6000, 100);
    // What is reported is the place of that picture.
    const unsigned chapter = static_cast<unsigned>(GetParam().chapter);
    EXPECT_TRUE(waitUntil(
        [&] {
            return TarvexPGetInfo(e.instance, TarvexInfoTitleNumber) == 1u &&
                   TarvexPGetInfo(e.instance, TarvexInfoChapterNumber) == chapter;
        },
        2s));
}

// 0 comes through a byte seek, the others through a time seek.
INSTANTIATE_TEST_SUITE_P(Targets, RestartInTitle,
                         ::testing::Values(RestartCase{0, 1}, RestartCase{1500, 1},
                                           RestartCase{4500, 3}),
                         [](const ::testing::TestParamInfo<RestartCase> &info) {
                             return "At" + std::to_string(info.param.target);
                         });

// The engine's length is the title's while its picture plays, not that of
// the menu the reader has gone on to (which read as 400 ms, and so as the
// position itself).
TEST(DvdLength, TitleLengthWhileItPlays)
{
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    playIntoTheMenu(e);
    EXPECT_NEAR(duration(e.instance), 6000, 100);
}

class TitleEnd : public ::testing::TestWithParam<std::pair<int, int>> {};

// Title 2 runs into its menu while the engine still holds much of its
// picture and little of its sound: the sound reached the menu's times first,
// and the title's last pictures came seconds late (the position stood still).
TEST_P(TitleEnd, PlaysToTheEndThenTheMenu)
{
    const int title = GetParam().first;
    const int length = GetParam().second;
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    const std::string mrl = "dvd:/" + kDisc + "/" + std::to_string(title);
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    int highest = 0;
    const bool ended = waitUntil(
        [&] {
            highest = std::max(highest, position(e.instance));
            return highest >= length - 300;
        },
        std::chrono::milliseconds(length + 1500));
    EXPECT_TRUE(ended) << "stood at " << highest << " ms after "
                       << std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count()
                       << " ms";
    EXPECT_TRUE(
        waitUntil([&] { return TarvexPGetInfo(e.instance, TarvexInfoTitleNumber) == 0u; }, 2s));
}

INSTANTIATE_TEST_SUITE_P(Titles, TitleEnd,
                         ::testing::Values(std::make_pair(1, 6000), std::make_pair(2, 4000)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>> &info) {
                             return "Title" + std::to_string(info.param.first);
                         });

// A restart in the menu that is on screen plays the menu again (its title
// text comes again once its picture is up) instead of waiting for a picture
// that never comes.
TEST(DvdRestart, InTheMenuShowsTheMenuAgain)
{
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    EngineEvents events(e.instance);
    const std::string mrl = "dvd:/" + kDisc;
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return e.instance->spu_decoder_plugin != nullptr; }, 5s));
    std::this_thread::sleep_for(500ms);

    const size_t before = titleCount(events);
    const int at = std::max(position(e.instance), 0);
    TarvexStopPlayback(e.instance);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, at), 0);
    EXPECT_TRUE(events.waitFor([&] { return events.titles.size() > before; }, 5s));
    EXPECT_EQ(TarvexPGetInfo(e.instance, TarvexInfoTitleNumber), 0u);
    const std::vector<std::string> after = titlesSince(events, before);
    EXPECT_TRUE(seen(after, "DVD "));
    EXPECT_FALSE(seen(after, "Title "));
}

// Once title 2 has played out and its menu is up, a restart stays in the
// menu: the reader no longer counts the title as behind the picture.
TEST(DvdRestart, AfterTheTitleEndedStaysInTheMenu)
{
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    EngineEvents events(e.instance);
    const std::string mrl = "dvd:/" + kDisc + "/2";
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    ASSERT_TRUE(events.waitFor([&] { return seen(events.titles, "DVD "); }, 10s));
    // The engine has taken in all but the last of what was read, the menu's
    // pictures included; the reader looks every 50 ms.
    ASSERT_TRUE(waitUntil([&] { return queued(e.instance) <= 1; }, 15s));
    std::this_thread::sleep_for(300ms);

    const size_t before = titleCount(events);
    const int at = std::max(position(e.instance), 0);
    TarvexStopPlayback(e.instance);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, at), 0);
    EXPECT_TRUE(events.waitFor([&] { return events.titles.size() > before; }, 5s));
    EXPECT_EQ(TarvexPGetInfo(e.instance, TarvexInfoTitleNumber), 0u);
    EXPECT_FALSE(seen(titlesSince(events, before), "Title "));
}

} // namespace
