// QVCRingBuffer: a fixed ring of bytes that Bandshape's instance fills. Only Write and Empty
// move it: the read position stays where it started, so once full the ring refuses every
// write until it is emptied. Not thread-safe; the instance's caller owns it.
#pragma once

#include <cstdint>

class QVCRingBuffer {
public:
    // A ring of `capacity` zero-filled bytes that it owns; null when memory runs out or the
    // capacity is not positive.
    static QVCRingBuffer *Create(int32_t capacity);
    virtual ~QVCRingBuffer();

    // Copies n bytes at the write position, continuing at the start of the buffer when they
    // reach its end. False, and nothing stored, when data is null, n is negative, or n
    // exceeds the capacity or the free space.
    bool Write(const void *data, int32_t n);
    // Zeroes the buffer and sets both positions and the fill to 0.
    void Empty();

    int32_t Capacity() const
    {
        return m_capacity;
    }
    int32_t Fill() const
    {
        return m_fill;
    }
    int32_t WritePosition() const
    {
        return m_writePosition;
    }
    int32_t ReadPosition() const
    {
        return m_readPosition;
    }
    const uint8_t *Bytes() const
    {
        return m_buffer;
    }

    QVCRingBuffer(const QVCRingBuffer &) = delete;
    QVCRingBuffer &operator=(const QVCRingBuffer &) = delete;

private:
    QVCRingBuffer(int32_t capacity, uint8_t *buffer);

    int32_t m_capacity;
    uint8_t *m_buffer;
    int32_t m_writePosition = 0;
    int32_t m_readPosition = 0;
    int32_t m_fill = 0;
};
