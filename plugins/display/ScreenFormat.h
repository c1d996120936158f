// The screen's RGB layout as the video output sees it: a screen mode from the
// primary surface's bits per pixel and red mask, and the libswscale format that
// writes pixels of that mode. Masks describe a pixel as a little-endian word, so
// red mask ff0000 puts blue in the first byte of memory.
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

enum ScreenMode {
    ScreenModeOther = 0,
    ScreenMode15Rgb = 3, // 15 bits, red mask 7c00
    ScreenMode15Other = 4,
    ScreenMode16Rgb = 5, // 16 bits, red mask f800
    ScreenMode16Other = 6,
    ScreenMode24Rgb = 7,    // 24 bits, red mask ff0000: memory B, G, R
    ScreenMode24Other = 8,  // memory R, G, B
    ScreenMode32Rgb = 9,    // 32 bits, red mask ff0000: memory B, G, R, X
    ScreenMode32Other = 10, // memory R, G, B, X
};

ScreenMode screenModeFor(int bitsPerPixel, uint32_t redMask);

// The destination format of an RGB surface in the mode; AV_PIX_FMT_NONE for the
// 15- and 16-bit modes and any other, which have no RGB surface.
AVPixelFormat rgbSurfaceFormat(ScreenMode mode);
