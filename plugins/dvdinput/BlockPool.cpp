/*
 * Lends navigator blocks to engine packets by swapping the packet's memory fields for the block
 * and saving the originals in a Record taken from a free list. Records come in chunks of kGrowth
 * held by m_chunks, so their addresses stay fixed while packets point at them. giveBack returns
 * the block and the saved fields; together with closeOrDefer it decides when the owner may be
 * freed.
 */
#include "BlockPool.h"

#include <new>

#include "DvdNavigator.h"

bool BlockPool::init()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return grow();
}

bool BlockPool::grow()
{
    // If the vector cannot take the chunk, the chunk is deleted here and the free list is left as
    // it was.
    Record *chunk = new (std::nothrow) Record[kGrowth];
    if (!chunk)
        return false;
    try {
        m_chunks.emplace_back(chunk);
    } catch (...) {
        delete[] chunk;
        return false;
    }
    // Linking from the end puts chunk[0] at the head, ahead of any records that were already free.
    for (int i = kGrowth - 1; i >= 0; --i) {
        chunk[i].nextFree = m_free;
        m_free = &chunk[i];
    }
    return true;
}

bool BlockPool::lend(TarvexDemuxPacket *packet, uint8_t *block, dvdnav_t *navigator,
                     Release release)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_free && !grow())
        return false;
    Record *record = m_free;
    m_free = record->nextFree;
    record->pool = this;
    record->navigator = navigator;
    record->block = block;
    record->mem = packet->mem;
    record->content = packet->content;
    record->maxSize = packet->max_size;
    record->freeBuffer = packet->free_buffer;
    record->source = packet->source;
    packet->mem = block;
    packet->content = block;
    packet->max_size = kBlockSize;
    packet->free_buffer = release;
    packet->source = record;
    ++m_count;
    return true;
}

void *BlockPool::giveBack(TarvexDemuxPacket *packet, bool *freeOwner)
{
    // The release hook sees only the packet, so the pool is reached through the record that the
    // packet's source points to.
    Record *record = static_cast<Record *>(packet->source);
    BlockPool *pool = record->pool;
    std::lock_guard<std::mutex> hold(pool->m_lock);
    DvdNavigator::giveBack(record->navigator, record->block);
    packet->mem = record->mem;
    packet->content = record->content;
    packet->max_size = record->maxSize;
    packet->free_buffer = record->freeBuffer;
    packet->source = record->source;
    record->nextFree = pool->m_free;
    pool->m_free = record;
    --pool->m_count;
    *freeOwner = pool->m_freeing && pool->m_count == 0;
    return pool->m_owner;
}

bool BlockPool::closeOrDefer()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_count == 0)
        return true;
    m_freeing = true;
    return false;
}

int BlockPool::lentCount()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_count;
}
