// The engine's packet pools seen from a test.
#pragma once

#include <set>
#include <vector>

#include "engine/TarvexPlugin.h"

// The memory of every packet a queue's pool has free now, handed back unchanged. Only
// while nothing else takes packets from that pool.
inline std::set<unsigned char *> freePacketMemory(TarvexPacketQueue *queue)
{
    std::set<unsigned char *> memory;
    std::vector<TarvexDemuxPacket *> all;
    while (TarvexDemuxPacket *packet = queue->buffer_pool_try_alloc(queue)) {
        memory.insert(packet->mem);
        all.push_back(packet);
    }
    for (TarvexDemuxPacket *packet : all)
        packet->free_buffer(packet);
    return memory;
}
