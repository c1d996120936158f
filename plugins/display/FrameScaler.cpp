/*
 * Wraps one libswscale context. configure frees any old context, makes a new one and remembers the
 * source height. scale converts one whole frame into memory the caller owns. scale needs a
 * configure that succeeded; release and the destructor free the context.
 */
#include "FrameScaler.h"

#include <cstdio>

extern "C" {
#include <libswscale/swscale.h>
}

FrameScaler::~FrameScaler()
{
    release();
}

void FrameScaler::release()
{
    if (m_context)
        sws_freeContext(m_context);
    // Nulled so that ready() answers false and a second release does nothing.
    m_context = nullptr;
}

bool FrameScaler::configure(int sourceWidth, int sourceHeight, AVPixelFormat sourceFormat,
                            int targetWidth, int targetHeight, AVPixelFormat targetFormat)
{
    // The old context is freed first, so a failed configure leaves none and ready() is false.
    release();
    m_context = sws_getContext(sourceWidth, sourceHeight, sourceFormat, targetWidth, targetHeight,
                               targetFormat, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_context) {
        std::printf("Could not initialize conversion context!\n");
        return false;
    }
    m_sourceHeight = sourceHeight;
    return true;
}

void FrameScaler::scale(const uint8_t *const planes[3], const int pitches[3],
                        uint8_t *const target[3], const int targetPitches[3])
{
    // sws_scale takes four-entry arrays; the fourth plane is unused here, so it is given null with
    // a stride of 0.
    const uint8_t *const source[4] = {planes[0], planes[1], planes[2], nullptr};
    const int strides[4] = {pitches[0], pitches[1], pitches[2], 0};
    uint8_t *const to[4] = {target[0], target[1], target[2], nullptr};
    const int toStrides[4] = {targetPitches[0], targetPitches[1], targetPitches[2], 0};
    sws_scale(m_context, source, strides, 0, m_sourceHeight, to, toStrides);
}
