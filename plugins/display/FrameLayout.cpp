/*
 * Computes a format's plane pitches and sizes, and allocates planes all or nothing through a
 * PlaneMemory, which by default is 32-byte-aligned heap memory. fitFramePlanes keeps planes that
 * already fit a frame's new format and size, and otherwise frees and remakes them.
 */
#include "FrameLayout.h"

#include <cstdlib>

FramePlaneLayout framePlaneLayout(uint32_t fourcc, int width, int height)
{
    FramePlaneLayout l{};
    const size_t chromaLines = static_cast<size_t>((height + 1) / 2);
    if (fourcc == kFourccYuy2) {
        // Pixels are rounded up to a multiple of 4 at two bytes each: width 720 gives 1440, and
        // width 721 gives 8 x 181 = 1448.
        l.pitches[0] = 8 * ((width + 3) / 4);
        l.planeBytes[0] = static_cast<size_t>(l.pitches[0]) * height * 2;
    } else {
        if (fourcc == kFourccYv12)
            l.pitches[0] = 8 * ((width + 7) / 8);
        else
            l.pitches[0] = 8 * ((width + 3) / 4); // two bytes a pixel
        l.pitches[1] = l.pitches[2] = 8 * ((width + 15) / 16);
        l.planeBytes[0] = static_cast<size_t>(l.pitches[0]) * height;
        l.planeBytes[1] = l.planeBytes[2] = static_cast<size_t>(l.pitches[1]) * chromaLines;
    }
    // The same formula serves every format: YV12 at 720x576 records 576 x 720 x 2 = 829440.
    l.frameBytes = static_cast<size_t>(height) * l.pitches[0] * 2;
    return l;
}

namespace {

void *allocateAligned(size_t bytes)
{
    void *block = nullptr;
    // posix_memalign answers 0 on success; on failure the block is not used and null is returned.
    return posix_memalign(&block, 32, bytes) == 0 ? block : nullptr;
}

// Blocks from posix_memalign may be released with std::free.
const PlaneMemory kHeap{allocateAligned, std::free};

} // namespace

const PlaneMemory &heapPlaneMemory()
{
    return kHeap;
}

bool makeFramePlanes(const FramePlaneLayout &layout, uint8_t *planes[3], int pitches[3],
                     const PlaneMemory &memory)
{
    for (int i = 0; i < 3; ++i) {
        pitches[i] = layout.pitches[i];
        planes[i] = nullptr;
        // A plane of zero bytes, such as YUY2's second and third planes, stays null with its pitch
        // from the layout.
        if (!layout.planeBytes[i])
            continue;
        planes[i] = static_cast<uint8_t *>(memory.allocate(layout.planeBytes[i]));
        if (!planes[i]) {
            // Frees the planes made so far and nulls every entry, so no partial set is left.
            releaseFramePlanes(planes, memory);
            return false;
        }
    }
    return true;
}

void releaseFramePlanes(uint8_t *planes[3], const PlaneMemory &memory)
{
    for (int i = 0; i < 3; ++i) {
        if (planes[i])
            memory.release(planes[i]);
        planes[i] = nullptr;
    }
}

bool fitFramePlanes(FramePlanesFormat *frame, int fourcc, int width, int height, uint8_t *planes[3],
                    int pitches[3], const PlaneMemory &memory)
{
    // A recorded format of -1 never counts as a fit, even when the request also carries -1.
    if (frame->format != -1 && fourcc == frame->format && width == frame->width &&
        height == frame->height)
        return true;
    releaseFramePlanes(planes, memory);
    const FramePlaneLayout layout = framePlaneLayout(static_cast<uint32_t>(fourcc), width, height);
    if (!makeFramePlanes(layout, planes, pitches, memory)) {
        *frame = FramePlanesFormat{-1, 0, 0, 0};
        for (int i = 0; i < 3; ++i)
            pitches[i] = 0;
        return false;
    }
    *frame = FramePlanesFormat{fourcc, width, height, layout.frameBytes};
    return true;
}
