// libswscale wrapper: converts and scales whole frames (bicubic) straight into memory the
// caller owns, such as a locked surface. Made again whenever the frame or surface size or
// format changes, never per frame. Used by the display driver on the engine's video
// output thread, under the driver's lock.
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

    // Replaces the context. Prints "Could not initialize conversion context!" and answers
    // false when libswscale cannot convert.
    bool configure(int sourceWidth, int sourceHeight, AVPixelFormat sourceFormat, int targetWidth,
                   int targetHeight, AVPixelFormat targetFormat);
    void release();
    bool ready() const
    {
        return m_context != nullptr;
    }

    // Converts a whole source frame into the target planes (as many as the target format
    // has; the rest may be null). Planes and pitches as the frame and the target have them.
    // Pitches that are multiples of 16 keep libswscale on its vector code.
    void scale(const uint8_t *const planes[3], const int pitches[3], uint8_t *const target[3],
               const int targetPitches[3]);

private:
    SwsContext *m_context = nullptr;
    int m_sourceHeight = 0;
};
