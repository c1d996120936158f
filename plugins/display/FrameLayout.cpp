#include "FrameLayout.h"

FramePlaneLayout framePlaneLayout(uint32_t fourcc, int width, int height)
{
    FramePlaneLayout l{};
    const size_t chromaLines = static_cast<size_t>((height + 1) / 2);
    if (fourcc == kFourccYuy2) {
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
    l.frameBytes = static_cast<size_t>(height) * l.pitches[0] * 2;
    return l;
}
