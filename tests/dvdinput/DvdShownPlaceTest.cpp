// The chapter disc (one 30 s title, chapters at 0, 10 and 20 s, then an
// endless menu still) through the plug-in file: the reader runs more than
// 10 s ahead of the picture there, yet what it reports, where Next and Prev
// go and where a seek lands follow the picture, whose time is the engine's
// position.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "../support/HeadlessEngine.h"
#include "../support/WaitUntil.h"
#include "EngineEvents.h"
#include "engine/TarvexPlugin.h"

using namespace std::chrono_literals;

namespace {

const std::string kTitle = std::string("dvd:/") + LYR_CHAPTER_DISC + "/1";
constexpr int kChapterMs = 10000;
constexpr int kTitleMs = 30000;

int position(TarvexInstance *instance)
{
    int ms = -1;
    return TarvexGetPosition(instance, &ms) ? ms : -1;
}

// The engine reports a picture's time as soon as the picture is made, which
// can be a while before it is due; this is the time of the one on screen.
int shownPosition(TarvexInstance *instance)
{
    TarvexPacketInfo current{};
    TarvexGetCurrentPacketInfo(instance, &current);
    if (current.vpts > TarvexGetCurrentClock(instance))
        return -1;
    return position(instance);
}

int chapterAt(int ms)
{
    return ms / kChapterMs + 1;
}

std::string lastTitle(EngineEvents &events)
{
    std::lock_guard<std::mutex> hold(events.lock());
    return events.titles.empty() ? "" : events.titles.back();
}

class ShownPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(e.instance);
        ASSERT_NE(TarvexOpenInstance(e.instance, kTitle.c_str()), 0);
        ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    }

    void post(int type)
    {
        TarvexEvent event{};
        event.stream = e.instance;
        event.type = type;
        TarvexPostEvent(e.instance, &event);
    }

    unsigned info(int key)
    {
        return TarvexPGetInfo(e.instance, key);
    }

    HeadlessEngine e;
    EngineEvents events{e.instance};
};

// Over two chapter changes, the chapter reported (information 32 and the
// title text) is the chapter of the picture, but for the moment of a change.
TEST_F(ShownPlace, ChapterFollowsThePicture)
{
    // The open's own report can come late on a loaded machine: count from it.
    ASSERT_TRUE(waitUntil([&] { return lastTitle(events) == "Title 1, Chapter 1"; }, 10s))
        << lastTitle(events);
    int changes = 0;
    std::string text = lastTitle(events);
    int ms = 0;
    while ((ms = position(e.instance)) < 2 * kChapterMs + 1000) {
        ASSERT_EQ(TarvexStatus(e.instance), TarvexStatusPlaying);
        const int fromChange = ms % kChapterMs;
        if (ms >= 0 && fromChange > 500 && fromChange < kChapterMs - 500) {
            ASSERT_EQ(info(TarvexInfoTitleNumber), 1u) << "at " << ms << " ms";
            ASSERT_EQ(info(TarvexInfoChapterNumber), static_cast<unsigned>(chapterAt(ms)))
                << "at " << ms << " ms";
        }
        const std::string now = lastTitle(events);
        if (now != text) {
            ++changes;
            text = now;
            const int chapter = chapterAt(ms + 500);
            EXPECT_EQ(now, "Title 1, Chapter " + std::to_string(chapter)) << "at " << ms << " ms";
            EXPECT_NEAR(ms, (chapter - 1) * kChapterMs, 500) << now;
        }
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(changes, 2);
}

// Next and Prev count from the chapter on screen: each lands at the start of
// the chapter next to it, and the time from the press to the new place's
// first picture is printed.
TEST_F(ShownPlace, NextAndPrevMoveFromTheChapterShown)
{
    const struct {
        int pressAt; // ms of picture
        int event;
        int landsAt; // chapter start, ms
    } steps[] = {
        {2000, 115, kChapterMs},
        {kChapterMs + 1000, 115, 2 * kChapterMs},
        {2 * kChapterMs + 1000, 116, kChapterMs},
        {kChapterMs + 1000, 116, 0},
    };
    for (const auto &s : steps) {
        const std::string name =
            (s.event == 115 ? "Next at " : "Prev at ") + std::to_string(s.pressAt) + " ms";
        ASSERT_TRUE(waitUntil([&] { return position(e.instance) >= s.pressAt; }, 15s)) << name;
        const auto pressed = std::chrono::steady_clock::now();
        post(s.event);
        const bool landed = waitUntil(
            [&] {
                const int ms = shownPosition(e.instance);
                return ms >= s.landsAt && ms < s.landsAt + 1500;
            },
            5s);
        ASSERT_TRUE(landed) << name << ": position " << position(e.instance);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - pressed);
        std::printf("%s: new picture after %lld ms\n", name.c_str(),
                    static_cast<long long>(took.count()));
        const unsigned chapter = static_cast<unsigned>(chapterAt(s.landsAt));
        EXPECT_TRUE(waitUntil([&] { return info(TarvexInfoChapterNumber) == chapter; }, 1s))
            << name;
    }
}

void setSeekStyle(TarvexEngine *engine, int style)
{
    TarvexSettingEntry entry;
    ASSERT_TRUE(TarvexSettingsFind(engine, "DVDSeekStyle", &entry));
    entry.num_value = style;
    TarvexSettingsSetValue(engine, &entry);
}

// With positions counted within the chapter, a seek is in the chapter on
// screen, not in the one the reader has gone on to.
TEST_F(ShownPlace, ChapterSeeksStayInTheChapterShown)
{
    ASSERT_TRUE(waitUntil([&] { return position(e.instance) >= 3000; }, 5s));
    setSeekStyle(e.engine, 1);
    for (const int target : {5000, 0}) {
        ASSERT_NE(TarvexStartPlayback(e.instance, 0, target), 0) << target;
        EXPECT_NEAR(position(e.instance), target, 600) << target;
        // The engine's answer fails, or is its own estimate from the stream's rate, for a
        // moment while the reader passes cells; then it settles on the chapter's length.
        int length = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                return TarvexGetDuration(e.instance, &length) != 0 &&
                       std::abs(length - kChapterMs) <= 100;
            },
            3s))
            << target << ": length " << length;
        // Give the reader, running ahead again, time to pass a chapter.
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(info(TarvexInfoChapterNumber), 1u) << target;
    }
}

// The reader has long reached the menu when the picture is 2 s before the
// end of the title; a seek there plays those 2 s, and then the menu.
TEST_F(ShownPlace, SeekNearTheEndPlaysTheRest)
{
    // The reader can be sought once it has read its first block.
    ASSERT_TRUE(waitUntil([&] { return position(e.instance) > 0; }, 5s));
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 2 * kChapterMs), 0);
    ASSERT_TRUE(waitUntil([&] { return position(e.instance) >= 2 * kChapterMs + 1000; }, 5s));
    const int target = kTitleMs - 2000;
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, target), 0);
    EXPECT_NEAR(position(e.instance), target, 600);
    EXPECT_TRUE(waitUntil([&] { return position(e.instance) >= kTitleMs - 300; }, 5s))
        << "stopped at " << position(e.instance) << " ms";
    EXPECT_EQ(info(TarvexInfoChapterNumber), 3u);
    EXPECT_TRUE(waitUntil([&] { return info(TarvexInfoTitleNumber) == 0u; }, 5s));
    EXPECT_TRUE(events.waitFor(
        [&] { return !events.titles.empty() && events.titles.back() == "DVD Title Menu"; }, 1s))
        << lastTitle(events);
}

} // namespace
