/*
 * Owns a calloc'd byte ring from Create until destruction. Write copies bytes in at the write
 * position, wrapping to the start, and raises the fill. Nothing here lowers the fill except Empty,
 * which zeroes the bytes and resets both positions.
 */
#include "QVCRingBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

QVCRingBuffer *QVCRingBuffer::Create(int32_t capacity)
{
    if (capacity <= 0)
        return nullptr;
    auto *buffer = static_cast<uint8_t *>(std::calloc(capacity, 1));
    if (!buffer)
        return nullptr;
    // If the object cannot be allocated, the buffer is freed here, so a null result leaks nothing.
    auto *ring = new (std::nothrow) QVCRingBuffer(capacity, buffer);
    if (!ring)
        std::free(buffer);
    return ring;
}

QVCRingBuffer::QVCRingBuffer(int32_t capacity, uint8_t *buffer)
    : m_capacity(capacity), m_buffer(buffer)
{
}

QVCRingBuffer::~QVCRingBuffer()
{
    std::free(m_buffer);
}

bool QVCRingBuffer::Write(const void *data, int32_t n)
{
    if (!data || n < 0 || n > m_capacity || n > m_capacity - m_fill)
        return false;
    const auto *bytes = static_cast<const uint8_t *>(data);
    // The >= sends a write that ends exactly at the buffer's end through the split. With capacity
    // 8, position 5 and n 3, head is 3, the second copy moves 0 bytes and the position becomes 0.
    if (m_writePosition + n >= m_capacity) {
        const int32_t head = m_capacity - m_writePosition;
        std::memcpy(m_buffer + m_writePosition, bytes, head);
        std::memcpy(m_buffer, bytes + head, n - head);
        m_writePosition = m_writePosition + n - m_capacity;
    } else {
        std::memcpy(m_buffer + m_writePosition, bytes, n);
        m_writePosition += n;
    }
    m_fill += n;
    return true;
}

void QVCRingBuffer::Empty()
{
    std::memset(m_buffer, 0, m_capacity);
    m_writePosition = 0;
    m_readPosition = 0;
    m_fill = 0;
}
