// The ring that Bandshape's instance fills: what it takes, what it refuses, how it wraps.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "QVCRingBuffer.h"

namespace {

std::vector<uint8_t> contents(const QVCRingBuffer &ring)
{
    // Copies the whole capacity, not just the filled part, so that bytes past the fill can be
    // checked as still zero.
    return std::vector<uint8_t>(ring.Bytes(), ring.Bytes() + ring.Capacity());
}

TEST(QVCRingBuffer, StartsEmptyAndZeroFilled)
{
    // Create hands over ownership, which unique_ptr takes. A capacity of 0 gives null.
    std::unique_ptr<QVCRingBuffer> ring(QVCRingBuffer::Create(96000));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->Capacity(), 96000);
    EXPECT_EQ(ring->Fill(), 0);
    EXPECT_EQ(ring->WritePosition(), 0);
    EXPECT_EQ(ring->ReadPosition(), 0);
    EXPECT_EQ(contents(*ring), std::vector<uint8_t>(96000, 0));
    EXPECT_EQ(QVCRingBuffer::Create(0), nullptr);
}

TEST(QVCRingBuffer, WritesInTurnUntilFullThenRefuses)
{
    std::unique_ptr<QVCRingBuffer> ring(QVCRingBuffer::Create(10));
    ASSERT_NE(ring, nullptr);
    const uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct Case {
        const uint8_t *data;
        int32_t n;
        bool stored;
        int32_t fill;
        int32_t writePosition;
        std::vector<uint8_t> bytes;
    };
    const std::vector<uint8_t> none(10, 0);
    // The cases run in order on one ring, and each starts from the state the previous one left. A
    // refused write changes nothing. A zero-length write succeeds and stores nothing. The read
    // position stays 0 because nothing reads.
    const Case cases[] = {
        {data, 11, false, 0, 0, none},   // more than the capacity
        {data, -1, false, 0, 0, none},   // negative
        {nullptr, 3, false, 0, 0, none}, // nothing to copy from
        {data, 6, true, 6, 6, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}},
        {data + 6, 5, false, 6, 6, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}}, // more than the free space
        {data + 6, 0, true, 6, 6, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}},
        // Reaching the end wraps the write position to the start.
        {data + 6, 4, true, 10, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {data, 1, false, 10, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "n " << c.n << " at fill " << ring->Fill());
        EXPECT_EQ(ring->Write(c.data, c.n), c.stored);
        EXPECT_EQ(ring->Fill(), c.fill);
        EXPECT_EQ(ring->WritePosition(), c.writePosition);
        EXPECT_EQ(ring->ReadPosition(), 0);
        EXPECT_EQ(contents(*ring), c.bytes);
    }

    // Empty resets the fill and the write position and zeroes the bytes, so the next write lands
    // at the start.
    ring->Empty();
    EXPECT_EQ(ring->Fill(), 0);
    EXPECT_EQ(ring->WritePosition(), 0);
    EXPECT_EQ(contents(*ring), none);
    EXPECT_TRUE(ring->Write(data + 2, 2));
    EXPECT_EQ(contents(*ring), (std::vector<uint8_t>{3, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
}

} // namespace
