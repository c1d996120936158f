// Lending of the navigator's read-ahead blocks to the engine without copying.
// A lent packet carries the navigator's block as its memory and our release
// hook; its own memory, content, capacity, hook and source are kept in a
// record of its own, and exactly those come back when the engine releases the
// packet (the engine's buffer pool finds its buffers by their memory).
//
// Threads: lend() runs on the engine's input thread, giveBack() on whichever
// decoder or output thread releases a packet; the pool lock guards the records,
// the count and the decision to free the owner.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <dvdnav/dvdnav.h>

#include "engine/TarvexPlugin.h"

class BlockPool {
public:
    using Release = void (*)(TarvexDemuxPacket *);
    static constexpr int kBlockSize = 2048;
    static constexpr int kGrowth = 1024;

    explicit BlockPool(void *owner) : m_owner(owner) {}
    BlockPool(const BlockPool &) = delete;
    BlockPool &operator=(const BlockPool &) = delete;

    // Makes the first kGrowth records; false when that fails.
    bool init();

    // Puts navigator's block into the packet, with release as its hook. False
    // when no record can be had (the caller then copies the block).
    bool lend(TarvexDemuxPacket *packet, uint8_t *block, dvdnav_t *navigator, Release release);

    // Gives a lent packet's block back to its navigator and restores the
    // packet's own memory and hook; the caller then calls that hook. Answers
    // the pool's owner, and in *freeOwner whether the owner was disposed while
    // blocks were out and this was the last of them.
    static void *giveBack(TarvexDemuxPacket *packet, bool *freeOwner);

    // At the owner's dispose: true when nothing is out (free the owner now);
    // otherwise remembers that the last giveBack must free it.
    bool closeOrDefer();

    int lentCount();

private:
    struct Record {
        BlockPool *pool;
        dvdnav_t *navigator;
        uint8_t *block;
        unsigned char *mem;
        unsigned char *content;
        int32_t maxSize;
        void (*freeBuffer)(TarvexDemuxPacket *);
        void *source;
        Record *nextFree;
    };

    bool grow();

    void *m_owner;
    std::mutex m_lock;
    std::vector<std::unique_ptr<Record[]>> m_chunks;
    Record *m_free = nullptr;
    int m_count = 0;
    bool m_freeing = false;
};
