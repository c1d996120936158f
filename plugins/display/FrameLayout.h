// The frame formats the video output takes, the plane layout of its frames and the
// memory behind the planes.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kFourccYv12 = 0x32315659; // 'YV12': planes Y, U, V (4:2:0)
constexpr uint32_t kFourccYuy2 = 0x32595559; // 'YUY2': one plane Y0 U Y1 V (4:2:2)

inline bool isDisplayableFormat(uint32_t fourcc)
{
    return fourcc == kFourccYv12 || fourcc == kFourccYuy2;
}

struct FramePlaneLayout {
    int pitches[3];
    size_t planeBytes[3]; // 0: no such plane
    size_t frameBytes;    // the frame's size as the driver records it
};

// YV12: luma pitch the multiple of 8 not below width, chroma pitches 8 x ((width + 15)
// / 16), chroma planes of (height + 1) / 2 lines. YUY2: pitch 8 x ((width + 3) / 4) and
// one plane of pitch x height x 2 bytes. A format the output does not take gets planes
// that hold a 4:2:0 planar or a packed 4:2:2 picture of the size, so a writer of either
// kind stays inside them; such a frame is never shown.
FramePlaneLayout framePlaneLayout(uint32_t fourcc, int width, int height);

// Where planes come from: blocks aligned to 32 bytes, null when memory runs out.
struct PlaneMemory {
    void *(*allocate)(size_t bytes);
    void (*release)(void *block);
};
const PlaneMemory &heapPlaneMemory();

// Makes the planes the layout names into planes[] (null where it names none) and sets
// pitches[]. All or nothing: when one cannot be had the others are released again,
// planes[] is left all null and the answer is false.
bool makeFramePlanes(const FramePlaneLayout &layout, uint8_t *planes[3], int pitches[3],
                     const PlaneMemory &memory = heapPlaneMemory());
void releaseFramePlanes(uint8_t *planes[3], const PlaneMemory &memory = heapPlaneMemory());

// What the driver records of an engine frame's planes.
struct FramePlanesFormat {
    int format; // fourcc; -1: no planes
    int width;
    int height;
    size_t size;
};

// The engine's format update of a frame, on the decoder's thread: the planes stay when
// they already fit the format and size, else they are made anew. Answers false when
// memory ran out: then the frame has no planes and records no format (the next update
// tries again), and the engine must not hand it to a decoder.
bool fitFramePlanes(FramePlanesFormat *frame, int fourcc, int width, int height, uint8_t *planes[3],
                    int pitches[3], const PlaneMemory &memory = heapPlaneMemory());
