// The window record's picture rectangle between the video output's threads and the
// player's: a reader sees one whole rectangle, never parts of two.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "engine/TarvexTypes.h"

namespace {

// The count sits in what was padding: the record keeps its size and offsets.
static_assert(offsetof(TarvexVideoWindowInfo, fullScreen) == 40, "full-screen flag");
static_assert(offsetof(TarvexVideoWindowInfo, pictureSequence) == 44, "publication count");
static_assert(offsetof(TarvexVideoWindowInfo, background) == 48, "background");

bool same(const TarvexRect &a, const TarvexRect &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(WindowRecordPicture, ZeroUntilPublishedThenTheLastOne)
{
    TarvexVideoWindowInfo record{};
    EXPECT_TRUE(same(TarvexReadPicture(record), TarvexRect{0, 0, 0, 0}));
    TarvexPublishPicture(&record, TarvexRect{160, 0, 1120, 720});
    TarvexPublishPicture(&record, TarvexRect{20, 0, 980, 720});
    EXPECT_TRUE(same(TarvexReadPicture(record), TarvexRect{20, 0, 980, 720}));
    EXPECT_TRUE(same(record.picture, TarvexRect{20, 0, 980, 720}));
    EXPECT_EQ(record.pictureSequence, 4u);
}

// Two writers (the video thread and a window change on the GUI thread) each switch
// between two rectangles that differ in every field; a reader on a third thread must
// only ever see one of the four. A torn read mixes fields of two of them.
TEST(WindowRecordPicture, AReaderNeverSeesHalfAnUpdate)
{
    const TarvexRect shapes[2][2] = {
        {{160, 0, 1120, 720}, {-3, 75, 803, 525}},
        {{7, 18, 1001, 581}, {240, 9, 640, 489}},
    };
    TarvexVideoWindowInfo record{};
    TarvexPublishPicture(&record, shapes[0][0]);
    std::atomic<bool> stop{false};
    std::atomic<int> running{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([&, w] {
            TarvexPublishPicture(&record, shapes[w][1]);
            running.fetch_add(1);
            for (unsigned i = 0; !stop.load(std::memory_order_relaxed); ++i)
                TarvexPublishPicture(&record, shapes[w][i & 1]);
        });
    // On a loaded machine the threads may start late: read only once both write.
    while (running.load() < 2)
        std::this_thread::yield();

    // Enough reads to have met all four rectangles many times over; on a loaded machine
    // the writers may sleep through them all, so go on until one has written again.
    const long kReads = 1000000;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    long seen[2][2] = {}, torn = 0;
    for (long i = 0; i < kReads || (seen[0][1] + seen[1][0] + seen[1][1] == 0 &&
                                    std::chrono::steady_clock::now() < giveUp);
         ++i) {
        const TarvexRect r = TarvexReadPicture(record);
        bool known = false;
        for (int w = 0; w < 2; ++w)
            for (int k = 0; k < 2; ++k)
                if (same(r, shapes[w][k])) {
                    ++seen[w][k];
                    known = true;
                }
        if (!known && ++torn <= 3)
            ADD_FAILURE() << "torn read: " << r.left << ", " << r.top << ", " << r.right << ", "
                          << r.bottom;
    }
    stop = true;
    for (std::thread &t : writers)
        t.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(record.pictureSequence % 2, 0u);
    // The reader really ran against the writers.
    EXPECT_GT(seen[0][1] + seen[1][0] + seen[1][1], 0);
}

} // namespace
