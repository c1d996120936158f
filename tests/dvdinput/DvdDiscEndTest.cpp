// The menus disc ends after title 1 (no menu, no post command): its last
// chapter fits the engine's queues, so the reader reaches the end of the
// disc a moment after it starts there. The player then seeks to where it
// means to start (a bookmark in that chapter); that seek must land in the
// title, and the stream must still end once the title has played out. A
// chapter skip from there reads on from the chapter it lands in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "../support/HeadlessEngine.h"
#include "../support/WaitUntil.h"
#include "EngineEvents.h"
#include "engine/TarvexPlugin.h"

using namespace std::chrono_literals;

namespace {

const std::string kDisc = LYR_MENUS_DISC;
constexpr int kChapterMs = 10000;
constexpr int kTitleMs = 30000;

int position(TarvexInstance *instance)
{
    int ms = -1;
    return TarvexGetPosition(instance, &ms) ? ms : -1;
}

void setSeekStyle(TarvexEngine *engine, int style)
{
    TarvexSettingEntry entry;
    ASSERT_TRUE(TarvexSettingsFind(engine, "DVDSeekStyle", &entry));
    entry.num_value = style;
    TarvexSettingsSetValue(engine, &entry);
}

// The reader's position on the disc; the navigator has none once it has
// stopped at the end of the disc.
int64_t readerPosition(TarvexInstance *instance)
{
    TarvexReader *reader = instance->input_plugin;
    return reader ? reader->get_current_pos(reader) : -1;
}

// Opens title 1 at chapter 3 and plays until the reader has read to the end
// of the disc.
void startInTheLastChapter(HeadlessEngine &e, int seekStyle)
{
    setSeekStyle(e.engine, seekStyle);
    const std::string mrl = "dvd:/" + kDisc + "/1.3";
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return position(e.instance) > 0; }, 5s));
    ASSERT_TRUE(waitUntil([&] { return readerPosition(e.instance) == 0; }, 10s))
        << "the reader is still at byte " << readerPosition(e.instance);
}

struct SeekCase {
    const char *name;
    int seekStyle; // 0: times in the title, 1: in the chapter
    int target;    // ms
};

void PrintTo(const SeekCase &c, std::ostream *os)
{
    *os << c.name;
}

class DiscEnd : public ::testing::TestWithParam<SeekCase> {};

// The reader ended the stream at the end of the disc; the engine, still
// playing, took no seek ("demuxer failed") and stopped.
TEST_P(DiscEnd, ASeekAfterTheReaderReachedTheEndLandsInTheTitle)
{
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    startInTheLastChapter(e, GetParam().seekStyle);

    const int target = GetParam().target;
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, target), 0);
    EXPECT_NEAR(position(e.instance), target, 600);
    // It plays on from there: the reader does not start the disc over.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(TarvexStatus(e.instance), TarvexStatusPlaying);
    EXPECT_GT(position(e.instance), target);
    EXPECT_EQ(TarvexPGetInfo(e.instance, TarvexInfoTitleNumber), 1u);
    EXPECT_EQ(TarvexPGetInfo(e.instance, TarvexInfoChapterNumber), 3u);
}

INSTANTIATE_TEST_SUITE_P(Styles, DiscEnd,
                         ::testing::Values(SeekCase{"InTheChapter", 1, 5000},
                                           SeekCase{"InTheTitle", 0, 25000}),
                         [](const ::testing::TestParamInfo<SeekCase> &info) {
                             return info.param.name;
                         });

// What the reader holds back at the end of the disc is played out, then the
// stream ends.
TEST(DiscEndPlayback, PlaysOutThenTheStreamEnds)
{
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    EngineEvents events{e.instance};
    startInTheLastChapter(e, 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, kTitleMs - 2000), 0);
    int highest = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            highest = std::max(highest, position(e.instance));
            std::lock_guard<std::mutex> hold(events.lock());
            return events.finished;
        },
        6s));
    EXPECT_GE(highest, kTitleMs - 600);
    EXPECT_TRUE(waitUntil([&] { return TarvexStatus(e.instance) == TarvexStatusStopped; }, 2s));
}

// Prev after the reader has stopped at the end of the disc lands in the
// chapter before, and the reader reads on from there: playback goes on past
// the moment the old queue would have played out, and the stream does not end.
TEST(DiscEndPlayback, PrevAfterTheEndPlaysOnFromTheChapterBefore)
{
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    EngineEvents events{e.instance};
    startInTheLastChapter(e, 0);
    const int pressedAt = position(e.instance);
    TarvexEvent prev{};
    prev.stream = e.instance;
    prev.type = TarvexEventPrevious;
    TarvexPostEvent(e.instance, &prev);

    ASSERT_TRUE(waitUntil(
        [&] {
            const int ms = position(e.instance);
            return ms >= kChapterMs && ms < 2 * kChapterMs &&
                   TarvexPGetInfo(e.instance, TarvexInfoChapterNumber) == 2u;
        },
        10s))
        << "at " << position(e.instance) << " ms, chapter "
        << TarvexPGetInfo(e.instance, TarvexInfoChapterNumber);
    const int landedAt = position(e.instance);
    // What was queued of chapter 3 ran to the end of the title.
    const int queuedMs = kTitleMs - pressedAt;
    const int beyond = landedAt + queuedMs + 1000;
    EXPECT_TRUE(waitUntil([&] { return position(e.instance) >= beyond; }, 30s))
        << "stopped at " << position(e.instance) << " ms, short of " << beyond;
    EXPECT_EQ(TarvexStatus(e.instance), TarvexStatusPlaying);
    std::lock_guard<std::mutex> hold(events.lock());
    EXPECT_FALSE(events.finished);
}

} // namespace
