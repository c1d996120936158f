// The sample disc opened, flushed by seeks and closed again and again on one engine
// instance, then a plain MPEG file through the engine's own demultiplexer. The instance's
// packet pools must hand out the engine's own memory only: a packet that went back
// carrying a navigator block would let whoever gets it next write past that block into
// the navigator's cache. The sanitized build also sees any reader or navigator left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "../support/HeadlessEngine.h"
#include "../support/PacketPool.h"
#include "../support/WaitUntil.h"
#include "EngineEvents.h"

using namespace std::chrono_literals;

namespace {

const std::string kDisc = LYR_SAMPLE_DISC;
const std::string kVob = LYR_SAMPLE_VOB;

// Counts the packets a queue's pool hands out whose memory was not the pool's own when
// the watch began (while nothing played). Every allocation goes through the queue's slot,
// the readers' as well as the demultiplexers'.
class PoolWatch {
public:
    explicit PoolWatch(TarvexPacketQueue *queue)
        : m_queue(queue), m_alloc(queue->buffer_pool_alloc),
          m_sizeAlloc(queue->buffer_pool_size_alloc), m_tryAlloc(queue->buffer_pool_try_alloc)
    {
        m_own = freePacketMemory(queue);
        std::lock_guard<std::mutex> hold(lock());
        watches()[queue] = this;
        queue->buffer_pool_alloc = &PoolWatch::alloc;
        queue->buffer_pool_size_alloc = &PoolWatch::sizeAlloc;
        queue->buffer_pool_try_alloc = &PoolWatch::tryAlloc;
    }
    ~PoolWatch()
    {
        std::lock_guard<std::mutex> hold(lock());
        m_queue->buffer_pool_alloc = m_alloc;
        m_queue->buffer_pool_size_alloc = m_sizeAlloc;
        m_queue->buffer_pool_try_alloc = m_tryAlloc;
        watches().erase(m_queue);
    }
    PoolWatch(const PoolWatch &) = delete;
    PoolWatch &operator=(const PoolWatch &) = delete;

    size_t ownCount() const
    {
        return m_own.size();
    }
    int foreign() const
    {
        return m_foreign.load();
    }

private:
    static std::mutex &lock()
    {
        static std::mutex m;
        return m;
    }
    static std::map<TarvexPacketQueue *, PoolWatch *> &watches()
    {
        static std::map<TarvexPacketQueue *, PoolWatch *> w;
        return w;
    }
    static PoolWatch *watchOf(TarvexPacketQueue *queue)
    {
        std::lock_guard<std::mutex> hold(lock());
        return watches().at(queue);
    }
    TarvexDemuxPacket *check(TarvexDemuxPacket *packet)
    {
        if (packet && m_own.count(packet->mem) == 0)
            m_foreign.fetch_add(1);
        return packet;
    }
    static TarvexDemuxPacket *alloc(TarvexPacketQueue *queue)
    {
        PoolWatch *watch = watchOf(queue);
        return watch->check(watch->m_alloc(queue));
    }
    static TarvexDemuxPacket *sizeAlloc(TarvexPacketQueue *queue, size_t size)
    {
        PoolWatch *watch = watchOf(queue);
        return watch->check(watch->m_sizeAlloc(queue, size));
    }
    static TarvexDemuxPacket *tryAlloc(TarvexPacketQueue *queue)
    {
        PoolWatch *watch = watchOf(queue);
        return watch->check(watch->m_tryAlloc(queue));
    }

    TarvexPacketQueue *m_queue;
    TarvexDemuxPacket *(*m_alloc)(TarvexPacketQueue *);
    TarvexDemuxPacket *(*m_sizeAlloc)(TarvexPacketQueue *, size_t);
    TarvexDemuxPacket *(*m_tryAlloc)(TarvexPacketQueue *);
    std::set<unsigned char *> m_own;
    std::atomic<int> m_foreign{0};
};

int queued(TarvexInstance *instance)
{
    return instance->video_fifo->size(instance->video_fifo);
}

TEST(DvdCycles, PacketPoolsHandOutOnlyTheEngineMemory)
{
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    PoolWatch video(e.instance->video_fifo);
    PoolWatch audio(e.instance->audio_fifo);
    ASSERT_GT(video.ownCount(), 0u);

    const std::string disc = "dvd:/" + kDisc + "/1";
    for (int cycle = 0; cycle < 12; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_NE(TarvexOpenInstance(e.instance, disc.c_str()), 0);
        ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
        // Each seek flushes the queues, mostly while they hold the reader's packets; a
        // seek that comes while the reader passes from the title into the menu must
        // still land in the title and fill the queues again.
        for (const int ms : {3000, 500, 4500, 1500}) {
            ASSERT_TRUE(waitUntil([&] { return queued(e.instance) > 20; }, 60s))
                << "stalled before the seek to " << ms << " ms";
            TarvexStartPlayback(e.instance, 0, ms);
        }
        TarvexCloseInstance(e.instance);
    }

    EngineEvents events(e.instance);
    ASSERT_NE(TarvexOpenInstance(e.instance, kVob.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    EXPECT_TRUE(events.waitFinished(60s));
    TarvexCloseInstance(e.instance);

    EXPECT_EQ(video.foreign(), 0);
    EXPECT_EQ(audio.foreign(), 0);
}

} // namespace
