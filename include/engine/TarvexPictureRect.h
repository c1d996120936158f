// Publishing the window record's picture rectangle between threads without a lock.
// The video output writes it at every frame on the engine's video thread (and on
// window changes on the GUI thread); the player reads it on its GUI thread to map
// the pointer onto the video. A read must give one whole rectangle, never the left
// and top of one update with the right and bottom of another.
//
// A sequence count beside the four values does it: a writer makes the count odd,
// stores the values and makes it even again; a reader copies the values and keeps
// the copy only when the count was even and unchanged around it. Writers take the
// odd count from each other, so any thread may publish. A reader never holds up a
// writer; it retries while a write is under way (a few stores long).
//
// Plain types only: the video output's logic uses it without the engine's headers.
// The window record's own pair, TarvexPublishPicture and TarvexReadPicture, is in
// engine/TarvexTypes.h.
#pragma once

#include <cstdint>
#include <thread>

namespace TarvexPictureRect {

// values: left, top, right, bottom.
inline void publish(uint32_t *sequence, int32_t *values, const int32_t next[4])
{
    uint32_t count = __atomic_load_n(sequence, __ATOMIC_RELAXED);
    for (;;) {
        if (count & 1u) {
            std::this_thread::yield(); // another writer is storing
            count = __atomic_load_n(sequence, __ATOMIC_RELAXED);
        } else if (__atomic_compare_exchange_n(sequence, &count, count + 1u, true, __ATOMIC_ACQUIRE,
                                               __ATOMIC_RELAXED)) {
            break;
        }
    }
    // No value store may become visible before the odd count.
    __atomic_thread_fence(__ATOMIC_RELEASE);
    for (int i = 0; i < 4; ++i)
        __atomic_store_n(&values[i], next[i], __ATOMIC_RELAXED);
    __atomic_store_n(sequence, count + 2u, __ATOMIC_RELEASE);
}

inline void read(const uint32_t *sequence, const int32_t *values, int32_t out[4])
{
    for (;;) {
        const uint32_t before = __atomic_load_n(sequence, __ATOMIC_ACQUIRE);
        if (!(before & 1u)) {
            for (int i = 0; i < 4; ++i)
                out[i] = __atomic_load_n(&values[i], __ATOMIC_RELAXED);
            // The value loads complete before the count is looked at again.
            __atomic_thread_fence(__ATOMIC_ACQUIRE);
            if (__atomic_load_n(sequence, __ATOMIC_RELAXED) == before)
                return;
        }
        std::this_thread::yield();
    }
}

} // namespace TarvexPictureRect
