// A disc folder that goes away or changes while it plays, through the plug-in
// file on a headless engine: moved away, deleted, its title set cut short (a
// copy tool writing it again), or another disc copied to the same path. Next
// would send the navigator into a title set it can no longer open, or one of
// the other disc. The stream ends with message 7, and from then on every
// question the player asks the reader (languages, places, the title listing)
// is answered "unknown" while it keeps asking from its own thread. The path
// then opens as the disc it now holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "../support/HeadlessEngine.h"
#include "../support/TempFolder.h"
#include "../support/WaitUntil.h"
#include "EngineEvents.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The player's questions, as its idle pass asks them.
void ask(TarvexEngine *engine, TarvexInstance *instance)
{
    char language[XINE_LANG_MAX] = {};
    for (int channel = -1; channel < 2; ++channel) {
        TarvexGetAudioLanguage(instance, channel, language);
        TarvexGetSubTitleLanguage(instance, channel, language);
    }
    int count = 0;
    TarvexGetTitles(engine, "DVD", "dvd:/", &count);
    int ms = 0;
    TarvexGetPosition(instance, &ms);
}

struct Removal {
    const char *name;
    void (*apply)(const std::string &disc);
    unsigned titlesAfter; // titles of the disc then at the path, 0 none
};

class DvdGone : public ::testing::TestWithParam<Removal> {};

TEST_P(DvdGone, TheStreamEndsAndTheReaderAnswersUnknown)
{
    TempFolder temp;
    const std::string disc = temp.path() + "/disc";
    fs::copy(LYR_MENUS_DISC, disc, fs::copy_options::recursive);
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    EngineEvents events(e.instance);
    const std::string mrl = "dvd:/" + disc;
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    ASSERT_TRUE(
        waitUntil([&] { return TarvexPGetInfo(e.instance, TarvexInfoTitleNumber) == 1u; }, 10s));

    std::atomic<bool> asking{true};
    std::thread player([&] {
        while (asking)
            ask(e.engine, e.instance);
    });
    GetParam().apply(disc);
    auto told = [&] {
        for (const EngineEvents::Message &m : events.messages)
            if (m.type == TarvexMessageReadError)
                return true;
        return false;
    };
    // Next until the navigator has tried the title set again.
    bool ended = false;
    for (int i = 0; i < 30 && !ended; ++i) {
        TarvexEvent next{};
        next.stream = e.instance;
        next.type = TarvexEventNext;
        TarvexPostEvent(e.instance, &next);
        ended = events.waitFor(told, 1s);
    }
    asking = false;
    player.join();
    ASSERT_TRUE(ended) << "the reader said nothing";
    EXPECT_TRUE(events.waitFinished(10s)) << "the stream did not end";

    char language[XINE_LANG_MAX] = {};
    EXPECT_FALSE(TarvexGetAudioLanguage(e.instance, 0, language));
    EXPECT_FALSE(TarvexGetSubTitleLanguage(e.instance, 0, language));
    // The listing names no title: only the disc itself.
    int count = -1;
    TarvexMrl **items = TarvexGetTitles(e.engine, "DVD", "dvd:/", &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(items[0]->mrl, "dvd:/");

    if (!GetParam().titlesAfter)
        return;
    TarvexStopPlayback(e.instance);
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    EXPECT_TRUE(waitUntil(
        [&] { return TarvexPGetInfo(e.instance, TarvexInfoTitleCount) == GetParam().titlesAfter; },
        10s));
}

INSTANTIATE_TEST_SUITE_P(
    Removals, DvdGone,
    ::testing::Values(
        Removal{"Renamed", [](const std::string &disc) { fs::rename(disc, disc + "-moved"); }, 0},
        Removal{"Deleted", [](const std::string &disc) { fs::remove_all(disc); }, 0},
        Removal{
            "TitleSetCut",
            [](const std::string &disc) { fs::resize_file(disc + "/VIDEO_TS/VTS_01_0.IFO", 2048); },
            0},
        Removal{"AnotherDisc",
                [](const std::string &disc) {
                    fs::rename(disc, disc + "-moved");
                    fs::copy(LYR_CHAPTER_DISC, disc, fs::copy_options::recursive);
                },
                1}),
    [](const ::testing::TestParamInfo<Removal> &info) { return info.param.name; });

} // namespace
