/*
 * Keeps a private copy of a YV12 or YUY2 frame. copyFrom makes new planes through the layout
 * helpers only when the format or size differs from the last copy, then copies each visible line.
 * release frees the planes and sets the format to 0. No displayable format is 0, so the next copy
 * after a release always makes planes again.
 */
#include "FrameCopy.h"

#include <cstring>

FrameCopy::~FrameCopy()
{
    release();
}

void FrameCopy::release()
{
    releaseFramePlanes(m_planes);
    for (int i = 0; i < 3; ++i)
        m_pitches[i] = 0;
    m_format = 0;
    m_width = m_height = 0;
}

bool FrameCopy::copyFrom(uint32_t fourcc, int width, int height, const uint8_t *const planes[3],
                         const int pitches[3])
{
    if (!isDisplayableFormat(fourcc))
        return false;
    if (fourcc != m_format || width != m_width || height != m_height) {
        release();
        // If planes cannot be made, release runs again to clear the pitches that makeFramePlanes
        // set. A failed copy therefore records no planes, pitches or size.
        if (!makeFramePlanes(framePlaneLayout(fourcc, width, height), m_planes, m_pitches)) {
            release();
            return false;
        }
        m_format = fourcc;
        m_width = width;
        m_height = height;
    }
    // The copy goes line by line because the two pitches differ, and only `bytes` of each line are
    // copied. Offsets are computed in long.
    auto copyLines = [](uint8_t *to, int toPitch, const uint8_t *from, int fromPitch, int lines,
                        int bytes) {
        for (int y = 0; y < lines; ++y)
            std::memcpy(to + static_cast<long>(y) * toPitch,
                        from + static_cast<long>(y) * fromPitch, static_cast<size_t>(bytes));
    };
    if (fourcc == kFourccYuy2) {
        // YUY2 uses two bytes a pixel: a width of 720 copies 1440 bytes per line.
        copyLines(m_planes[0], m_pitches[0], planes[0], pitches[0], height, width * 2);
    } else {
        // Chroma is half size, rounded up. For example, 721x481 gives chroma lines of 361 bytes,
        // 241 of them.
        const int chromaWidth = (width + 1) / 2, chromaLines = (height + 1) / 2;
        copyLines(m_planes[0], m_pitches[0], planes[0], pitches[0], height, width);
        copyLines(m_planes[1], m_pitches[1], planes[1], pitches[1], chromaLines, chromaWidth);
        copyLines(m_planes[2], m_pitches[2], planes[2], pitches[2], chromaLines, chromaWidth);
    }
    return true;
}
