// Two seeks in a row on a disc, while the reader is far ahead of the picture.
// The sample disc's 6 s title fits the engine's queues whole, so the reader
// reaches its end early: there the first seek comes while the reader has been
// told of the next place (the menu's title set) but not yet entered its first
// cell, which is where a reader whose queues are full waits when the engine
// seeks. Playback must go on from each time asked: the position passes it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "../support/HeadlessEngine.h"
#include "../support/WaitUntil.h"
#include "engine/TarvexPlugin.h"

using namespace std::chrono_literals;

namespace {

// Holds the engine's input thread once it has read the packet that tells of the next title
// set (an aspect packet after the title's first packets), until the engine wants the
// thread back.
class HoldAtTitleSetChange {
public:
    explicit HoldAtTitleSetChange(TarvexInstance *instance)
        : m_instance(instance), m_queue(instance->video_fifo), m_put(m_queue->put)
    {
        self() = this;
        m_queue->put = &HoldAtTitleSetChange::put;
    }
    ~HoldAtTitleSetChange()
    {
        m_queue->put = m_put;
        self() = nullptr;
    }
    HoldAtTitleSetChange(const HoldAtTitleSetChange &) = delete;
    HoldAtTitleSetChange &operator=(const HoldAtTitleSetChange &) = delete;

    void arm()
    {
        m_puts = 0;
        m_armed = true;
    }
    bool holding() const
    {
        return m_holding.load();
    }

private:
    static HoldAtTitleSetChange *&self()
    {
        static HoldAtTitleSetChange *s = nullptr;
        return s;
    }
    static void put(TarvexPacketQueue *queue, TarvexDemuxPacket *packet)
    {
        HoldAtTitleSetChange *h = self();
        const bool change = packet->type == BUF_VIDEO_MPEG &&
                            (packet->decoder_flags & BUF_FLAG_SPECIAL) &&
                            packet->decoder_info[1] == BUF_SPECIAL_ASPECT;
        if (h->m_armed && ++h->m_puts > 20 && change) {
            h->m_armed = false;
            h->m_holding = true;
            while (!TarvexActionPending(h->m_instance))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            h->m_holding = false;
        }
        h->m_put(queue, packet);
    }

    TarvexInstance *m_instance;
    TarvexPacketQueue *m_queue;
    void (*m_put)(TarvexPacketQueue *, TarvexDemuxPacket *);
    std::atomic<bool> m_armed{false};
    int m_puts = 0;
    std::atomic<bool> m_holding{false};
};

struct SeekPair {
    const char *disc;
    bool atTitleEnd; // the first seek comes while the reader passes into the menu
    int first;
    int second;
};

std::ostream &operator<<(std::ostream &out, const SeekPair &p)
{
    return out << p.disc << (p.atTitleEnd ? " at the title's end, " : " ") << p.first << " then "
               << p.second << " ms";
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

// Waits until the position has passed `ms` by a margin: playback goes on from there.
void expectPlaysPast(TarvexInstance *instance, int ms)
{
    int last = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            last = position(instance);
            return last >= ms + 400;
        },
        60s, 10ms))
        << "stuck at " << last << " ms after the seek to " << ms << " ms, "
        << queuedPictures(instance) << " pictures queued";
}

TEST_P(DvdSeekPairs, PlaybackMovesOnPastEachTimeAsked)
{
    const SeekPair &p = GetParam();
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    HoldAtTitleSetChange hold(e.instance);
    const std::string mrl = "dvd:/" + discPath(p.disc) + "/1";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
        if (p.atTitleEnd)
            hold.arm();
        ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
        ASSERT_TRUE(waitUntil([&] { return queuedPictures(e.instance) > 20; }, 60s));
        if (p.atTitleEnd)
            ASSERT_TRUE(waitUntil([&] { return hold.holding(); }, 60s));
        ASSERT_NE(TarvexStartPlayback(e.instance, 0, p.first), 0);
        expectPlaysPast(e.instance, p.first);
        ASSERT_NE(TarvexStartPlayback(e.instance, 0, p.second), 0);
        expectPlaysPast(e.instance, p.second);
        TarvexCloseInstance(e.instance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Discs, DvdSeekPairs,
    ::testing::Values(SeekPair{"sample", true, 3000, 500}, SeekPair{"sample", true, 500, 3000},
                      SeekPair{"sample", true, 4500, 1500}, SeekPair{"sample", true, 1500, 4500},
                      SeekPair{"sample", false, 3000, 500}, SeekPair{"chapter", false, 3000, 500},
                      SeekPair{"chapter", false, 25000, 2000},
                      SeekPair{"chapter", false, 2000, 15000}));

} // namespace
