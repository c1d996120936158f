// Two seeks in a row on a disc: the second comes as soon as the engine has
// queued packets again after the first, while the reader may be far ahead of
// the picture (the sample disc's 6 s title fits the engine's queues whole, so
// the reader has left it for the menu by then). Playback must go on from the
// second time asked: the position passes it and keeps moving.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "../support/HeadlessEngine.h"
#include "../support/WaitUntil.h"

using namespace std::chrono_literals;

namespace {

struct SeekPair {
    const char *disc;
    int first;
    int second;
};

std::ostream &operator<<(std::ostream &out, const SeekPair &p)
{
    return out << p.disc << " " << p.first << " then " << p.second << " ms";
}

std::string discPath(const char *name)
{
    return std::string(name) == "chapter" ? LYR_CHAPTER_DISC : LYR_SAMPLE_DISC;
}

int queuedPictures(TarvexInstance *instance)
{
    return instance->video_fifo->size(instance->video_fifo);
}

int queuedAll(TarvexInstance *instance)
{
    return queuedPictures(instance) + instance->audio_fifo->size(instance->audio_fifo);
}

int position(TarvexInstance *instance)
{
    int ms = -1;
    return TarvexGetPosition(instance, &ms) ? ms : -1;
}

class DvdSeekPairs : public ::testing::TestWithParam<SeekPair> {};

TEST_P(DvdSeekPairs, PlaybackMovesOnPastTheSecondTime)
{
    const SeekPair &p = GetParam();
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    const std::string mrl = "dvd:/" + discPath(p.disc) + "/1";
    // The fault showed in about one run of three; a few rounds on one engine catch it.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
        ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
        ASSERT_TRUE(waitUntil([&] { return queuedPictures(e.instance) > 20; }, 60s));
        // Most of the pool in use: the reader is held at or near the title's end.
        waitUntil([&] { return queuedAll(e.instance) > 400; }, 10s);
        ASSERT_NE(TarvexStartPlayback(e.instance, 0, p.first), 0);
        ASSERT_TRUE(waitUntil([&] { return queuedPictures(e.instance) > 20; }, 60s));
        ASSERT_NE(TarvexStartPlayback(e.instance, 0, p.second), 0);
        int last = -1;
        EXPECT_TRUE(waitUntil(
            [&] {
                last = position(e.instance);
                return last >= p.second + 400;
            },
            60s, 10ms))
            << "stuck at " << last << " ms, " << queuedPictures(e.instance) << " pictures queued";
        TarvexCloseInstance(e.instance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Discs, DvdSeekPairs,
    ::testing::Values(SeekPair{"sample", 3000, 500}, SeekPair{"sample", 4500, 1500},
                      SeekPair{"sample", 500, 3000}, SeekPair{"sample", 1500, 4500},
                      SeekPair{"chapter", 3000, 500}, SeekPair{"chapter", 25000, 2000},
                      SeekPair{"chapter", 2000, 15000}));

} // namespace
