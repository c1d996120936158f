// A private copy of a frame's picture, for blending overlays. The engine shows a
// still frame (a DVD menu) again whenever its overlays change; blending into the
// frame itself would keep every highlight blended before, so overlays go into a copy
// taken just before the first blend of each showing. Planes are made again only when
// the format or size changes. Used on the video output thread.
#pragma once

#include <cstdint>

#include "FrameLayout.h"

class FrameCopy {
public:
    FrameCopy() = default;
    ~FrameCopy();
    FrameCopy(const FrameCopy &) = delete;
    FrameCopy &operator=(const FrameCopy &) = delete;

    // Copies the visible lines of a YV12 or YUY2 picture; answers false for any other
    // format or when memory runs out.
    bool copyFrom(uint32_t fourcc, int width, int height, const uint8_t *const planes[3],
                  const int pitches[3]);

    uint8_t *const *planes()
    {
        return m_planes;
    }
    int *pitches()
    {
        return m_pitches;
    }

private:
    void release();

    uint32_t m_format = 0;
    int m_width = 0;
    int m_height = 0;
    uint8_t *m_planes[3] = {};
    int m_pitches[3] = {};
};
