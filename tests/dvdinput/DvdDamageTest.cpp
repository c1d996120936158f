// A title damaged inside its second chapter, through the plug-in file on a
// headless engine: a run of sectors of zeros or random bytes (what a scratch
// leaves in a rip), or reads that fail there as a drive's do. The stream ends
// with message 7 where the damage begins. A skip asked for then, with playback
// started again as the player does, goes on from there: Next plays the third
// chapter, Prev the first. On the chapter disc (352x288, 10 s chapters) and
// the full-size PAL disc (5 s chapters). The sanitized pass finds a handle or
// cache of the navigator left behind at the close.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/DiscDamage.h"
#include "../support/FailingReads.h"
#include "../support/HeadlessEngine.h"
#include "../support/TempFolder.h"
#include "../support/WaitUntil.h"
#include "EngineEvents.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

enum class Damage { Zeros, RandomBytes, ReadErrors };

struct DamageCase {
    const char *name;
    const char *disc;
    Damage damage;
    bool next; // Next, else Prev
};

class DvdDamage : public ::testing::TestWithParam<DamageCase> {};

unsigned infoOf(TarvexInstance *instance, int key)
{
    return TarvexPGetInfo(instance, key);
}

TEST_P(DvdDamage, PlaybackStopsThereAndASkipGoesOnFromThere)
{
    const DamageCase &c = GetParam();
    TempFolder temp;
    const std::string disc = temp.path() + "/disc";
    fs::copy(c.disc, disc, fs::copy_options::recursive);
    const std::string vob = disc + "/VIDEO_TS/VTS_01_1.VOB";
    const SectorRun run = runInsideChapter(disc, 2, 120);
    ASSERT_GE(run.last, run.first) << "no room for the damage";
    std::unique_ptr<FailingReads> failing;
    if (c.damage == Damage::ReadErrors)
        failing = std::make_unique<FailingReads>(vob, run.first, run.last);
    else
        overwriteSectors(vob, run, c.damage == Damage::RandomBytes);

    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    EngineEvents events(e.instance);
    const std::string mrl = "dvd:/" + disc + "/1.2";
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);

    auto readErrors = [&] {
        int count = 0;
        for (const EngineEvents::Message &m : events.messages)
            count += m.type == TarvexMessageReadError;
        return count;
    };
    ASSERT_TRUE(events.waitFor([&] { return readErrors() == 1; }, 30s)) << "nothing was said";
    ASSERT_TRUE(events.waitFinished(30s)) << "the stream did not end";
    if (failing) {
        EXPECT_GT(FailingReads::failed(), 0);
    }
    // The picture got to the damage, in the chapter that holds it.
    EXPECT_EQ(infoOf(e.instance, TarvexInfoTitleNumber), 1u);
    EXPECT_EQ(infoOf(e.instance, TarvexInfoChapterNumber), 2u);
    int stoppedAt = 0;
    EXPECT_NE(TarvexGetPosition(e.instance, &stoppedAt), 0);

    // As the player's Next and Prev do once the stream has ended.
    {
        std::lock_guard<std::mutex> hold(events.lock());
        events.finished = false;
    }
    TarvexEvent skip{};
    skip.stream = e.instance;
    skip.type = c.next ? TarvexEventNext : TarvexEventPrevious;
    TarvexPostEvent(e.instance, &skip);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);

    const unsigned target = c.next ? 3u : 1u;
    EXPECT_TRUE(
        waitUntil([&] { return infoOf(e.instance, TarvexInfoChapterNumber) == target; }, 20s))
        << "shows chapter " << infoOf(e.instance, TarvexInfoChapterNumber);
    int from = 0;
    ASSERT_TRUE(waitUntil([&] { return TarvexGetPosition(e.instance, &from) && from > 0; }, 10s));
    EXPECT_TRUE(waitUntil(
        [&] {
            int now = 0;
            return TarvexGetPosition(e.instance, &now) && now > from + 1000;
        },
        20s))
        << "it does not play on";
    EXPECT_EQ(infoOf(e.instance, TarvexInfoChapterNumber), target);
    // Past the damage nothing fails; before it the reader, ahead of the
    // picture, meets it again.
    if (c.next) {
        EXPECT_EQ(readErrors(), 1);
        std::lock_guard<std::mutex> hold(events.lock());
        EXPECT_FALSE(events.finished);
    }
    TarvexStopPlayback(e.instance);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DvdDamage,
    ::testing::Values(
        DamageCase{"ChapterDiscZerosNext", LYR_CHAPTER_DISC, Damage::Zeros, true},
        DamageCase{"ChapterDiscRandomBytesPrev", LYR_CHAPTER_DISC, Damage::RandomBytes, false},
        DamageCase{"ChapterDiscReadErrorsNext", LYR_CHAPTER_DISC, Damage::ReadErrors, true},
        DamageCase{"PalDiscRandomBytesNext", LYR_PAL_DISC, Damage::RandomBytes, true},
        DamageCase{"PalDiscZerosPrev", LYR_PAL_DISC, Damage::Zeros, false},
        DamageCase{"PalDiscReadErrorsPrev", LYR_PAL_DISC, Damage::ReadErrors, false}),
    [](const ::testing::TestParamInfo<DamageCase> &info) { return info.param.name; });

} // namespace
