#include "FrameScaler.h"

#include <cstdio>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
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
    m_context = nullptr;
    av_freep(&m_planes[0]);
    for (int i = 0; i < 4; ++i) {
        m_planes[i] = nullptr;
        m_strides[i] = 0;
    }
}

bool FrameScaler::configure(int sourceWidth, int sourceHeight, AVPixelFormat sourceFormat,
                            int targetWidth, int targetHeight, AVPixelFormat targetFormat)
{
    release();
    m_context = sws_getContext(sourceWidth, sourceHeight, sourceFormat, targetWidth, targetHeight,
                               targetFormat, SWS_BICUBIC, nullptr, nullptr, nullptr);
    // Aligned lines let libswscale use its vector code; copies use the surface's widths.
    if (!m_context ||
        av_image_alloc(m_planes, m_strides, targetWidth, targetHeight, targetFormat, 32) < 0) {
        std::printf("Could not initialize conversion context!\n");
        release();
        return false;
    }
    m_sourceHeight = sourceHeight;
    return true;
}

void FrameScaler::scale(const uint8_t *const planes[3], const int pitches[3])
{
    const uint8_t *const source[4] = {planes[0], planes[1], planes[2], nullptr};
    const int strides[4] = {pitches[0], pitches[1], pitches[2], 0};
    sws_scale(m_context, source, strides, 0, m_sourceHeight, m_planes, m_strides);
}
