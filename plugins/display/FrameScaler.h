// libswscale wrapper: converts and scales whole frames (bicubic) into staging planes
// it owns. Made again whenever the frame or surface size or format changes, never per
// frame. Used by the display driver on the engine's video output thread, under the
// driver's lock.
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct SwsContext;

class FrameScaler {
public:
    FrameScaler() = default;
    ~FrameScaler();
    FrameScaler(const FrameScaler &) = delete;
    FrameScaler &operator=(const FrameScaler &) = delete;

    // Replaces the context and the staging planes. Prints "Could not initialize
    // conversion context!" and answers false when libswscale cannot convert.
    bool configure(int sourceWidth, int sourceHeight, AVPixelFormat sourceFormat, int targetWidth,
                   int targetHeight, AVPixelFormat targetFormat);
    void release();
    bool ready() const
    {
        return m_context != nullptr;
    }

    // Converts a whole source frame; planes and pitches as the frame has them.
    void scale(const uint8_t *const planes[3], const int pitches[3]);

    // Staging plane i after scale (null where the target format has none).
    const uint8_t *plane(int i) const
    {
        return m_planes[i];
    }
    int stride(int i) const
    {
        return m_strides[i];
    }

private:
    SwsContext *m_context = nullptr;
    int m_sourceHeight = 0;
    uint8_t *m_planes[4] = {};
    int m_strides[4] = {};
};
